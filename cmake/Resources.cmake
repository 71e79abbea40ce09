# Builds a .qrc file listing every file that matches the globs (paths relative to
# the project root become the resource paths), so new pages and images need no
# hand-kept list.
function(sorellan_generate_qrc output)
    set(globs ${ARGN})
    set(absolute_globs)
    foreach(g ${globs})
        list(APPEND absolute_globs ${PROJECT_SOURCE_DIR}/${g})
    endforeach()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${absolute_globs})
    list(SORT files)
    set(content "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
    foreach(f ${files})
        string(APPEND content "    <file alias=\"${f}\">${PROJECT_SOURCE_DIR}/${f}</file>\n")
    endforeach()
    string(APPEND content "</qresource>\n</RCC>\n")
    file(GENERATE OUTPUT ${output} CONTENT "${content}")
endfunction()
