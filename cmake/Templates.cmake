# What gridhost --pack copies for every game, gathered in template/ of the
# build tree that makes it: the web tree's web program with the page
# (build-web/template), the Windows tree's gridhost.exe, stripped
# (build-windows/template). The native program finds them installed beside
# it (cmake/Install.cmake), or is told with --templates.
set(GRIDHOST_TEMPLATE_DIR "${CMAKE_BINARY_DIR}/template")
if(EMSCRIPTEN)
    file(GLOB _page_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/platform/web/page/*")
    set(_outputs "")
    foreach(_program gridhost.js gridhost.worker.js gridhost.wasm gridhost-constants.js)
        list(APPEND _outputs "${GRIDHOST_TEMPLATE_DIR}/${_program}")
    endforeach()
    foreach(_page ${_page_files})
        get_filename_component(_name "${_page}" NAME)
        list(APPEND _outputs "${GRIDHOST_TEMPLATE_DIR}/${_name}")
    endforeach()
    add_custom_command(OUTPUT ${_outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${GRIDHOST_TEMPLATE_DIR}"
        COMMAND ${CMAKE_COMMAND} -E copy
            "${CMAKE_BINARY_DIR}/gridhost.js" "${CMAKE_BINARY_DIR}/gridhost.worker.js"
            "${CMAKE_BINARY_DIR}/gridhost.wasm" "${CMAKE_BINARY_DIR}/gridhost-constants.js"
            ${_page_files} "${GRIDHOST_TEMPLATE_DIR}/"
        DEPENDS gridhost gridhost_page_constants_js "${CMAKE_BINARY_DIR}/gridhost-constants.js" ${_page_files}
        VERBATIM)
    add_custom_target(gridhost_template ALL DEPENDS ${_outputs})
elseif(WIN32)
    add_custom_command(OUTPUT "${GRIDHOST_TEMPLATE_DIR}/gridhost.exe"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${GRIDHOST_TEMPLATE_DIR}"
        COMMAND "${CMAKE_STRIP}" -o "${GRIDHOST_TEMPLATE_DIR}/gridhost.exe" "$<TARGET_FILE:gridhost>"
        DEPENDS gridhost
        VERBATIM)
    add_custom_target(gridhost_template ALL DEPENDS "${GRIDHOST_TEMPLATE_DIR}/gridhost.exe")
endif()
