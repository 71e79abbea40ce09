# The layers of sources/, lowest first. Each is a library whose headers are
# included with their folder ("communication/tcpclient.h"). A layer's folders
# are reached through a directory of links of its own, so a layer sees only its
# own folders and those of the layers below it: an include of a higher layer's
# header does not resolve and fails the build.
set(SORELLAN_LAYERS base link values models)
set(SORELLAN_LAYER_FOLDERS_base base)
set(SORELLAN_LAYER_FOLDERS_link communication)
set(SORELLAN_LAYER_FOLDERS_values controller)
set(SORELLAN_LAYER_FOLDERS_models model fwupdate peq)

# The include directory of a layer (created with its links).
function(sorellan_layer_include_dir out layer)
    set(dir ${PROJECT_BINARY_DIR}/layers/${layer})
    file(MAKE_DIRECTORY ${dir})
    foreach(folder ${SORELLAN_LAYER_FOLDERS_${layer}})
        if(NOT IS_SYMLINK ${dir}/${folder})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/sources/${folder} ${dir}/${folder} SYMBOLIC)
        endif()
    endforeach()
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

# Makes target the library of layer: its folders become its public includes.
function(sorellan_layer target layer)
    sorellan_layer_include_dir(dir ${layer})
    target_include_directories(${target} PUBLIC ${dir})
endfunction()
