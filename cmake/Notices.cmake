# The licence texts that go out with the program: gridhost's own (LICENSE,
# the MIT licence) and Lua's notice, since the program has Lua built into
# it and Lua's licence asks that its notice go with every copy.
#   docs/LICENSE.txt  both as plain text, for the Windows zips
#                     (scripts/package-windows.sh)
#   docs/copyright    both in Debian's machine-readable form, for the
#                     Debian package (cmake/Install.cmake)

# gridhost_notice_lines(FILE FIRST OUT): the lines of FILE from the one that
# matches FIRST to the "THE SOFTWARE." that ends the licence, each without
# a C comment's leading " * ".
function(gridhost_notice_lines file first out)
    file(STRINGS "${file}" _lines)
    set(_notice "")
    set(_in_notice FALSE)
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "${first}")
            set(_in_notice TRUE)
        endif()
        if(_in_notice)
            string(REGEX REPLACE "^[* ]+" "" _line "${_line}")
            list(APPEND _notice "${_line}")
            if(_line MATCHES "THE SOFTWARE\\.$")
                break()
            endif()
        endif()
    endforeach()
    if(NOT _in_notice)
        message(FATAL_ERROR "${file}: no notice starting with ${first}")
    endif()
    set(${out} "${_notice}" PARENT_SCOPE)
endfunction()

# The text of a Debian copyright file's field: each line indented by one
# space, an empty line written as " .".
function(gridhost_debian_field_text lines out)
    set(_text "")
    foreach(_line IN LISTS ${lines})
        if(_line STREQUAL "")
            set(_line ".")
        endif()
        string(APPEND _text " ${_line}\n")
    endforeach()
    set(${out} "${_text}" PARENT_SCOPE)
endfunction()

gridhost_notice_lines("${CMAKE_SOURCE_DIR}/LICENSE" "^Copyright " _gridhost_notice)

if(LUA_SOURCE_DIR AND EXISTS "${LUA_SOURCE_DIR}/COPYRIGHT")
    set(_lua_copyright "${LUA_SOURCE_DIR}/COPYRIGHT")
elseif(EXISTS "${LUA_BUILD_ROOT}/COPYRIGHT")
    set(_lua_copyright "${LUA_BUILD_ROOT}/COPYRIGHT")
else()
    # A tree without the notice file: lua.h ends with the same notice.
    set(_lua_copyright "${LUA_BUILD_ROOT}/src/lua.h")
endif()
gridhost_notice_lines("${_lua_copyright}" "Copyright \\(C\\) 1994" _lua_notice)

string(REPLACE ";" "\n" _gridhost_text "${_gridhost_notice}")
string(REPLACE ";" "\n" _lua_text "${_lua_notice}")
file(WRITE "${CMAKE_BINARY_DIR}/docs/LICENSE.txt" "gridhost is free software under the MIT licence:

${_gridhost_text}

gridhost has Lua ${LUA_VERSION} built into it, under Lua's own licence:

${_lua_text}
")

file(READ "${CMAKE_SOURCE_DIR}/docs/debian-copyright.in" _copyright)
gridhost_debian_field_text(_gridhost_notice _gridhost_field)
gridhost_debian_field_text(_lua_notice _lua_field)
string(REPLACE "@GRIDHOST_NOTICE@" "${_gridhost_field}" _copyright "${_copyright}")
string(REPLACE "@LUA_NOTICE@" "${_lua_field}" _copyright "${_copyright}")
string(REPLACE "@LUA_VERSION@" "${LUA_VERSION}" _copyright "${_copyright}")
file(WRITE "${CMAKE_BINARY_DIR}/docs/copyright" "${_copyright}")

# The texts gridhost --pack windows puts in a game's zip: the licence above
# and the README on playing (docs/windows-game-readme.txt), as C strings.
function(gridhost_c_string text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n\"\n    \"" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
file(READ "${CMAKE_BINARY_DIR}/docs/LICENSE.txt" _licence_text)
file(READ "${CMAKE_SOURCE_DIR}/docs/windows-game-readme.txt" _readme_text)
gridhost_c_string("${_licence_text}" _licence_c)
gridhost_c_string("${_readme_text}" _readme_c)
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/docs/windows-game-readme.txt")
# Written only when it changes, so that nothing is rebuilt for nothing.
set(_pack_texts "// Written by cmake/Notices.cmake.
#pragma once

// gridhost's licence and Lua's notice.
constexpr char kGridhostLicence[] =
    ${_licence_c};

// How to play a game of a Windows zip, where its title, the folder its
// program lies in and the program's name are put in.
constexpr char kWindowsGameReadme[] =
    ${_readme_c};
")
set(_pack_texts_file "${CMAKE_BINARY_DIR}/generated/pack/pack_texts.h")
if(EXISTS "${_pack_texts_file}")
    file(READ "${_pack_texts_file}" _pack_texts_before)
endif()
if(NOT _pack_texts_before STREQUAL _pack_texts)
    file(WRITE "${_pack_texts_file}" "${_pack_texts}")
endif()
