# How the terminal program is kept portable between Unix systems.
#
# The few calls that only Linux has sit each behind one small function in
# platform/system, in a file of its own (*_linux.cpp) with a portable
# fallback beside it (*_portable.cpp). Other systems build the fallbacks;
# GRIDHOST_PORTABLE_FALLBACKS builds them on Linux too, so that they are
# compiled and tested here.
#
# GRIDHOST_STRICT_POSIX compiles the program's own code against the plain
# POSIX.1-2008 headers: without _GNU_SOURCE, which g++ and clang++ define
# for every C++ file on glibc, so that glibc hides its extensions, and a
# call that other systems may lack fails to build here. The *_linux.cpp
# files alone keep the system's full headers. Lua is built with its own
# settings.
option(GRIDHOST_PORTABLE_FALLBACKS "Build the portable fallbacks of the Linux-only calls on Linux too" OFF)
option(GRIDHOST_STRICT_POSIX "Compile the terminal program's own code against plain POSIX headers" OFF)

if(GRIDHOST_PORTABLE_FALLBACKS OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(GRIDHOST_SYSTEM_CALLS portable)
else()
    set(GRIDHOST_SYSTEM_CALLS linux)
endif()

# The files that use what POSIX puts in its X/Open System Interfaces, which
# every Unix the program is meant for has: wcwidth; sigaltstack, SA_ONSTACK
# and killpg; realpath.
set(GRIDHOST_XSI_SOURCES
    platform/system/file_tree_posix.cpp
    platform/terminal/render/glyph_table.cpp
    platform/terminal/session/key_relay.cpp
    platform/terminal/session/terminal_signals.cpp
    platform/system/module_file_name_portable.cpp)

# gridhost_strict_posix(target...): under GRIDHOST_STRICT_POSIX, the targets'
# own sources compiled against the plain POSIX headers.
function(gridhost_strict_posix)
    if(NOT GRIDHOST_STRICT_POSIX)
        return()
    endif()
    foreach(target ${ARGN})
        if(target STREQUAL "gridhost_system_calls" AND GRIDHOST_SYSTEM_CALLS STREQUAL "linux")
            continue()
        endif()
        target_compile_options(${target} PRIVATE -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L)
        get_target_property(sources ${target} SOURCES)
        get_target_property(directory ${target} SOURCE_DIR)
        foreach(source ${sources})
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${directory}")
            file(RELATIVE_PATH path "${CMAKE_SOURCE_DIR}" "${path}")
            if(path IN_LIST GRIDHOST_XSI_SOURCES)
                set_source_files_properties("${CMAKE_SOURCE_DIR}/${path}" TARGET_DIRECTORY ${target}
                    PROPERTIES COMPILE_DEFINITIONS _XOPEN_SOURCE=700)
            endif()
        endforeach()
    endforeach()
endfunction()
