# Run with cmake -P: edits the pristine luaconf.h (INPUT) into the
# configuration that scripts observe (OUTPUT). Every edit must match, so a
# different Lua release fails loudly instead of building unconfigured.

file(READ "${INPUT}" text)

function(edit from to)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "luaconf.h: expected text not found: ${from}")
    endif()
    string(REPLACE "${from}" "${to}" result "${text}")
    set(text "${result}" PARENT_SCOPE)
endfunction()

# The 5.0 compatibility options are all off.
edit("#define LUA_COMPAT_VARARG\n" "#undef LUA_COMPAT_VARARG\n")
edit("#define LUA_COMPAT_MOD\n" "#undef LUA_COMPAT_MOD\n")
edit("#define LUA_COMPAT_LSTR\t\t1\n" "#undef LUA_COMPAT_LSTR\n")
edit("#define LUA_COMPAT_GFIND\n" "#undef LUA_COMPAT_GFIND\n")
edit("#undef LUA_COMPAT_GETN\n" "#undef LUA_COMPAT_GETN\n")
edit("#undef LUA_COMPAT_LOADLIB\n" "#undef LUA_COMPAT_LOADLIB\n")

# Module paths: the Windows layout, with "!" for the program's directory.
# The library replaces "!" only on Windows; the host does it elsewhere.
edit("#define LUA_ROOT\t\"/usr/local/\"
#define LUA_LDIR\tLUA_ROOT \"share/lua/5.1/\"
#define LUA_CDIR\tLUA_ROOT \"lib/lua/5.1/\"
#define LUA_PATH_DEFAULT  \\
		\"./?.lua;\"  LUA_LDIR\"?.lua;\"  LUA_LDIR\"?/init.lua;\" \\
		            LUA_CDIR\"?.lua;\"  LUA_CDIR\"?/init.lua\"
#define LUA_CPATH_DEFAULT \\
	\"./?.so;\"  LUA_CDIR\"?.so;\" LUA_CDIR\"loadall.so\""
"#define LUA_LDIR\t\"!/lua/\"
#define LUA_CDIR\t\"!/\"
#define LUA_PATH_DEFAULT  \\
		\"./?.lua;\"  LUA_LDIR\"?.lua;\"  LUA_LDIR\"?/init.lua;\" \\
		            LUA_CDIR\"?.lua;\"  LUA_CDIR\"?/init.lua\"
#define LUA_CPATH_DEFAULT \\
	\"./?.so;\"  LUA_CDIR\"?.so;\" LUA_CDIR\"loadall.so\"")

# Number to integer: round to nearest, halfway cases to even; a NaN or a
# value outside the signed 32-bit range gives the most negative 32-bit int.
string(FIND "${text}" "/* On a Pentium, resort to a trick */" from)
string(FIND "${text}" "/* }================================================================== */\n\n\n/*\n@@ LUAI_USER_ALIGNMENT_T" to)
if(from EQUAL -1 OR to EQUAL -1 OR to LESS from)
    message(FATAL_ERROR "luaconf.h: the lua_number2int block was not found")
endif()
string(SUBSTRING "${text}" 0 ${from} head)
string(SUBSTRING "${text}" ${to} -1 tail)
set(text "${head}#include <math.h>

static __inline int luai_number2int_even (double d) {
  double r = floor(d);
  double half = d - r;
  if (half > 0.5 || (half == 0.5 && r != 2.0 * floor(r * 0.5)))
    r += 1.0;
  if (r >= -2147483648.0 && r <= 2147483647.0)
    return (int)r;
  return (-2147483647 - 1);  /* also for a NaN, which fails both tests */
}

#define lua_number2int(i,d)\t((i)=luai_number2int_even(d))
#define lua_number2integer(i,d)\t((i)=(lua_Integer)luai_number2int_even(d))

${tail}")

file(WRITE "${OUTPUT}" "${text}")
