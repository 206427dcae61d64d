# Lua 5.1.5, built from the pristine upstream tarball of Debian's source
# package lua5.1. Nothing of Lua is kept in our tree: the tarball is checked,
# extracted into the build tree, its luaconf.h is edited there and two
# small patches (cmake/lua-patches/) are applied to lstrlib.c and lauxlib.c.
#
# The one place that names the release and its tarball's sha256:
# scripts/fetch-lua-source.sh is handed them from here.
set(LUA_VERSION 5.1.5)
set(LUA_DEBIAN_SOURCE_PACKAGE lua5.1)
set(LUA_TARBALL_NAME "${LUA_DEBIAN_SOURCE_PACKAGE}_${LUA_VERSION}.orig.tar.gz")
set(LUA_TARBALL_SHA256 "2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333")

set(LUA_SOURCE_TARBALL "" CACHE FILEPATH
    "A Lua ${LUA_VERSION} tarball to build from instead of Debian's (checked against the known sha256)")
set(LUA_SOURCE_DIR "" CACHE PATH
    "An extracted Lua ${LUA_VERSION} tree to build from (its luaconf.h is copied, never edited in place)")
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_lua_default_cache "$ENV{XDG_CACHE_HOME}/gridhost")
else()
    set(_lua_default_cache "$ENV{HOME}/.cache/gridhost")
endif()
set(LUA_TARBALL_CACHE_DIR "${_lua_default_cache}" CACHE PATH
    "Where the downloaded Lua tarball is kept between builds")

# The tree the tarball extracts to, where the library is built from (and
# where Install.cmake finds Lua's copyright notice).
set(LUA_BUILD_ROOT "${CMAKE_BINARY_DIR}/lua-${LUA_VERSION}")
set(_lua_root "${LUA_BUILD_ROOT}")

if(LUA_SOURCE_DIR)
    if(NOT EXISTS "${LUA_SOURCE_DIR}/src/lua.h")
        message(FATAL_ERROR "LUA_SOURCE_DIR=${LUA_SOURCE_DIR} holds no src/lua.h")
    endif()
    file(COPY "${LUA_SOURCE_DIR}/src" "${LUA_SOURCE_DIR}/etc" DESTINATION "${_lua_root}")
else()
    if(LUA_SOURCE_TARBALL)
        set(_lua_tarball "${LUA_SOURCE_TARBALL}")
    else()
        set(_lua_tarball "${LUA_TARBALL_CACHE_DIR}/${LUA_TARBALL_NAME}")
        if(NOT EXISTS "${_lua_tarball}")
            message(STATUS "Fetching ${LUA_TARBALL_NAME} from Debian's source package ${LUA_DEBIAN_SOURCE_PACKAGE}")
            execute_process(
                COMMAND sh "${CMAKE_SOURCE_DIR}/scripts/fetch-lua-source.sh" "${LUA_TARBALL_CACHE_DIR}"
                        "${LUA_DEBIAN_SOURCE_PACKAGE}" "${LUA_TARBALL_NAME}" "${LUA_TARBALL_SHA256}"
                RESULT_VARIABLE _lua_fetch_result)
            if(NOT _lua_fetch_result EQUAL 0)
                message(FATAL_ERROR "Could not fetch the Lua source; set LUA_SOURCE_TARBALL or LUA_SOURCE_DIR")
            endif()
        endif()
    endif()
    file(SHA256 "${_lua_tarball}" _lua_sha256)
    if(NOT _lua_sha256 STREQUAL LUA_TARBALL_SHA256)
        message(FATAL_ERROR "${_lua_tarball} has sha256 ${_lua_sha256}, not the one of ${LUA_TARBALL_NAME}; refusing it")
    endif()
    if(NOT EXISTS "${_lua_root}/src/lua.h")
        file(ARCHIVE_EXTRACT INPUT "${_lua_tarball}" DESTINATION "${CMAKE_BINARY_DIR}")
    endif()
endif()

# Configure luaconf.h by our own edits; the pristine copy stays beside it.
set(_luaconf "${_lua_root}/src/luaconf.h")
if(NOT EXISTS "${_luaconf}.orig")
    file(RENAME "${_luaconf}" "${_luaconf}.orig")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_luaconf}.orig -DOUTPUT=${_luaconf}.new
            -P "${CMAKE_CURRENT_LIST_DIR}/ConfigureLuaconf.cmake"
    RESULT_VARIABLE _luaconf_result)
if(NOT _luaconf_result EQUAL 0)
    message(FATAL_ERROR "luaconf.h could not be configured")
endif()
file(COPY_FILE "${_luaconf}.new" "${_luaconf}" ONLY_IF_DIFFERENT)

# Two small changes that later Lua releases made, carried as Debian carries
# its own: unified diffs in cmake/lua-patches/, applied with patch(1) to the
# checked source. The pattern matcher's recursion is bounded, and files may
# start with a UTF-8 byte order mark. No fuzz is allowed, so a different Lua
# release fails loudly instead of building unpatched; the pristine file stays
# beside the patched one, which is rewritten only when it changes.
find_program(GRIDHOST_PATCH patch REQUIRED)
foreach(_patched lstrlib.c:lstrlib-match-depth lauxlib.c:lauxlib-byte-order-mark)
    string(REPLACE ":" ";" _patched "${_patched}")
    list(GET _patched 0 _file)
    list(GET _patched 1 _patch)
    set(_source "${_lua_root}/src/${_file}")
    set(_patch "${CMAKE_SOURCE_DIR}/cmake/lua-patches/${_patch}.patch")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_patch}")
    if(NOT EXISTS "${_source}.orig")
        file(RENAME "${_source}" "${_source}.orig")
    endif()
    execute_process(
        COMMAND "${GRIDHOST_PATCH}" --batch --quiet --fuzz=0 --reject-file=- --output=${_source}.new
                "${_source}.orig" "${_patch}"
        RESULT_VARIABLE _patch_result)
    if(NOT _patch_result EQUAL 0)
        message(FATAL_ERROR "${_file} could not be patched with ${_patch}")
    endif()
    file(COPY_FILE "${_source}.new" "${_source}" ONLY_IF_DIFFERENT)
endforeach()

set(_lua_core lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes
    lparser lstate lstring ltable ltm lundump lvm lzio
    lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)
set(LUA_SOURCES "")
foreach(_name IN LISTS _lua_core)
    list(APPEND LUA_SOURCES "${_lua_root}/src/${_name}.c")
endforeach()

# Compiled as C, so that a Lua error is a longjmp, never a C++ exception.
add_library(lua51 STATIC ${LUA_SOURCES})
set_target_properties(lua51 PROPERTIES LINKER_LANGUAGE C C_STANDARD 99)
target_compile_options(lua51 PRIVATE -w)
target_include_directories(lua51 SYSTEM PUBLIC "${_lua_root}/src" "${_lua_root}/etc")
if(WIN32)
    # Lua's own Windows form: _WIN32 selects it (paths with backslashes and
    # .dll, "!" replaced from the executable's path, DLLs by LoadLibrary) as
    # long as __STRICT_ANSI__ is undefined, hence GNU C rather than strict
    # C99. mingw-w64's C99 printf and strtod, not msvcrt's, so that numbers
    # read as text the same as elsewhere ("1e+20", not "1e+020"; "nan").
    set_target_properties(lua51 PROPERTIES C_EXTENSIONS ON)
    target_compile_definitions(lua51 PRIVATE __USE_MINGW_ANSI_STDIO=1)
elseif(EMSCRIPTEN)
    # No dlopen in the browser: with it, package.loadlib would abort the
    # whole runtime instead of returning its error.
    target_compile_definitions(lua51 PUBLIC LUA_USE_POSIX)
    target_link_libraries(lua51 PUBLIC m)
else()
    target_compile_definitions(lua51 PUBLIC LUA_USE_POSIX LUA_USE_DLOPEN)
    target_link_libraries(lua51 PUBLIC m ${CMAKE_DL_LIBS})
endif()
