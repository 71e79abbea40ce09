# cmake -DCXX=... -DINCLUDES=a|b|... -DHEADER=dir/name.h -DEXPECT=pass|fail -DWORK=dir -P CheckLayerInclude.cmake
# Compiles a file holding only #include "HEADER" with a layer's include
# directories. EXPECT fail: the include must not resolve.
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags)
foreach(d IN LISTS dirs)
    list(APPEND flags "-I${d}")
endforeach()
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CXX} -std=c++17 -fPIC -fsyntax-only ${flags} ${WORK}/probe.cpp
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(EXPECT STREQUAL "fail")
    if(rc EQUAL 0)
        message(FATAL_ERROR "\"${HEADER}\" resolves from this layer: an upward include builds")
    endif()
    if(NOT err MATCHES "No such file")
        message(FATAL_ERROR "the probe failed, but not for a missing header:\n${err}")
    endif()
    message(STATUS "\"${HEADER}\" does not resolve, as it must not")
elseif(NOT rc EQUAL 0)
    message(FATAL_ERROR "\"${HEADER}\" must build from this layer:\n${err}")
endif()
