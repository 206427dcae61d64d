// Calls the ten host functions with arbitrary argument values and types,
// straight from C as a script's call would reach them, and checks each
// outcome against what the argument rules promise: the first unacceptable
// argument reported in the library's words, otherwise the right results and
// exactly the right cells changed.
#include <lua.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "script/code_page_437.h"
#include "script/script_environment.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/null_platform.h"

namespace {

void Check(bool ok, const char* what, const std::string& detail = "") {
    if (!ok) {
        std::fprintf(stderr, "host function check failed: %s %s\n", what, detail.c_str());
        std::abort();
    }
}

// Files that LoadFile may be given, in a directory of the fuzzer's own; every
// other name is missing there. Names never hold '/', so no file outside it
// can be reached.
struct Fixture {
    const char* name;
    const char* content;  // nullptr: a directory
    bool runs;            // loads and runs without error
};
const Fixture kFixtures[] = {
    {"good.lua", "loaded = (loaded or 0) + 1\n", true},
    {"empty.lua", "", true},
    {"syntax.lua", "x = = 1\n", false},
    {"raise.lua", "error('raised')\n", false},
    {"again.lua", "LoadFile('again.lua')\n", false},
    {"garbage.lua", "\x7f" "ELF\x02\x01\x01\xff\xfe", false},
    {"dir.lua", nullptr, false},
};

std::string sandbox;

void RemoveSandbox() {
    for (const Fixture& f : kFixtures) {
        const std::string path = sandbox + "/" + f.name;
        f.content != nullptr ? unlink(path.c_str()) : rmdir(path.c_str());
    }
    rmdir(sandbox.c_str());
}

void MakeSandbox() {
    char name[] = "/tmp/gridhost-fuzz-XXXXXX";
    Check(mkdtemp(name) != nullptr, "mkdtemp");
    sandbox = name;
    Check(chdir(name) == 0, "chdir");
    for (const Fixture& f : kFixtures) {
        if (f.content == nullptr) {
            Check(mkdir(f.name, 0755) == 0, "mkdir");
            continue;
        }
        FILE* file = std::fopen(f.name, "wb");
        Check(file != nullptr, "fopen");
        std::fwrite(f.content, 1, std::strlen(f.content), file);
        std::fclose(file);
    }
    std::atexit(RemoveSandbox);
}

const char* const kNames[10] = {
    "LoadFile", "GetCursorPosition", "IsEscapePressed", "IsEnterPressed", "IsRightMousePressed",
    "IsLeftMousePressed", "WriteDebug", "DrawSquare", "Clear", "IsLeftMouseClicked",
};

// How many results each gives.
const int kResults[10] = {0, 2, 1, 1, 1, 1, 0, 0, 0, 1};

struct Host {
    Host() : L(nullptr) {
        MakeSandbox();
        L = luaL_newstate();
        luaL_openlibs(L);
        InstallScriptEnvironment(L, &console);
        // A line of script for each function, calling it by its global
        // name as scripts do, so that errors carry the name and position.
        for (int i = 0; i < 10; ++i) {
            const std::string line = std::string("local a, b = ") + kNames[i] + "(...) return a, b";
            Check(luaL_loadbuffer(L, line.data(), line.size(), "=call") == 0, "a call line");
            callers[i] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
    }
    Console console;
    lua_State* L;
    int callers[10];
};

Host& TheHost() {
    static Host* host = new Host();  // lives to the end of the process
    return *host;
}

// What each function tests, in argument order: 'n' a number, 's' a string.
const char* const kArguments[10] = {"s", "", "", "", "", "", "s", "nnsnn", "", ""};

void PushArgument(lua_State* L, FuzzInput& in, bool isPath) {
    char text[64];
    switch (in.Byte() % 12) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, 0); break;
        case 2: lua_pushboolean(L, 1); break;
        case 3: lua_pushnumber(L, static_cast<std::int8_t>(in.Byte())); break;
        case 4: lua_pushnumber(L, static_cast<std::int8_t>(in.Byte()) / 2.0); break;
        case 5: lua_pushnumber(L, in.Double()); break;
        case 6: {
            std::string bytes = in.Bytes(in.Byte() % 24);
            if (isPath) {
                for (char& c : bytes) {
                    c = c == '/' ? '_' : c;
                }
            }
            lua_pushlstring(L, bytes.data(), bytes.size());
            break;
        }
        case 7: {
            static const char* const kForms[] = {"%.0f", "0x%x", " %g ", "%.17g", "%ge400", "-0x%X"};
            const int form = in.Byte() % 6;
            const double value = static_cast<std::int16_t>(in.Word()) / 4.0;
            if (form == 1 || form == 5) {
                std::snprintf(text, sizeof text, kForms[form], static_cast<unsigned>(std::fabs(value)));
            } else {
                std::snprintf(text, sizeof text, kForms[form], value);
            }
            lua_pushstring(L, text);
            break;
        }
        case 8: lua_newtable(L); break;
        case 9: lua_getglobal(L, "print"); break;
        case 10: lua_pushlightuserdata(L, &text); break;
        default: lua_newthread(L); break;
    }
}

// The rounding that integer arguments promise, computed another way.
std::int64_t Rounded(double d) {
    if (std::isnan(d)) {
        return INT32_MIN;
    }
    const double r = std::nearbyint(d);  // the default mode rounds half to even
    return r < -2147483648.0 || r > 2147483647.0 ? INT32_MIN : static_cast<std::int64_t>(r);
}

bool Acceptable(lua_State* L, int index, char kind) {
    return kind == 'n' ? lua_isnumber(L, index) != 0 : lua_isstring(L, index) != 0;
}

// A copy of the value converted, leaving the argument itself as it was.
double NumberAt(lua_State* L, int index) {
    lua_pushvalue(L, index);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::string StringAt(lua_State* L, int index) {
    lua_pushvalue(L, index);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string value(text, length);
    lua_pop(L, 1);
    return value;
}

std::vector<Cell> Cells(const Console& console) {
    return std::vector<Cell>(console.back->cells, console.back->cells + 2000);
}

bool SameCell(const Cell& a, const Cell& b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

void CallOnce(Host& host, FuzzInput& in) {
    lua_State* L = host.L;
    const std::uint8_t head = in.Byte();
    const int function = head % 10;
    // From C, as the library calls it, or from a line of script.
    const bool fromScript = head >= 160;
    const std::string prefix = fromScript ? "call:1: " : "";
    const std::string calledAs = fromScript ? kNames[function] : "?";
    const int count = in.Byte() % 7;
    if (fromScript) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, host.callers[function]);
    } else {
        lua_getglobal(L, kNames[function]);
    }
    for (int i = 1; i <= count; ++i) {
        PushArgument(L, in, function == 0 && i == 1);
    }
    // Arguments sit at 2 .. count + 1 now; the checks below see them there
    // shifted by one, and as "no value" past the end.
    const int base = 1;
    const std::string tests = kArguments[function];
    std::string error;
    for (std::size_t i = 0; i < tests.size() && error.empty(); ++i) {
        const int index = base + 1 + static_cast<int>(i);
        if (!Acceptable(L, index, tests[i])) {
            const char* expected = tests[i] == 'n' ? "number" : "string";
            error = prefix + "bad argument #" + std::to_string(i + 1) + " to '" + calledAs + "' (" + expected +
                    " expected, got " + luaL_typename(L, index) + ")";
        }
    }
    const std::vector<Cell> before = Cells(host.console);
    lua_getglobal(L, "loaded");
    const double loadedBefore = lua_tonumber(L, -1);
    lua_pop(L, 1);

    // Values as the function will take them.
    std::string path, text;
    double x = 0, y = 0, fg = 0, bg = 0;
    if (error.empty()) {
        if (function == 0 || function == 6) {
            path = text = StringAt(L, base + 1);
        } else if (function == 7) {
            x = NumberAt(L, base + 1);
            y = NumberAt(L, base + 2);
            text = StringAt(L, base + 3);
            fg = NumberAt(L, base + 4);
            bg = NumberAt(L, base + 5);
        }
    }
    null_platform::ForgetDebugWrites();

    const int status = lua_pcall(L, count, LUA_MULTRET, 0);
    if (status == 0 && fromScript) {
        // The line gives two values: the function's results, then nils.
        Check(lua_gettop(L) == 2, "the call line gives two values");
        for (int i = kResults[function] + 1; i <= 2; ++i) {
            Check(lua_isnil(L, i), "no more results than promised");
        }
        lua_settop(L, kResults[function]);
    }
    const int results = lua_gettop(L);

    if (function == 0 && error.empty()) {
        // LoadFile: only the two good files run; any other failure is the
        // file's own message wrapped as the argument error.
        const std::string name = path.substr(0, path.find('\0'));
        bool runs = false;
        for (const Fixture& f : kFixtures) {
            runs = runs || (name == f.name && f.runs);
        }
        if (runs) {
            Check(status == 0 && results == 0, "LoadFile of a good file", name);
            lua_getglobal(L, "loaded");
            const double loadedAfter = lua_tonumber(L, -1);
            lua_pop(L, 1);
            Check(loadedAfter == loadedBefore + (name == "good.lua" ? 1 : 0), "LoadFile runs it once");
        } else {
            Check(status != 0 && lua_isstring(L, -1), "LoadFile of a bad file fails", name);
            const std::string message = lua_tostring(L, -1);
            Check(message.rfind(prefix + "bad argument #1 to '" + calledAs + "' (", 0) == 0 &&
                      message.back() == ')',
                  "LoadFile's message", message);
        }
        lua_settop(L, 0);
        return;
    }
    if (!error.empty()) {
        Check(status == LUA_ERRRUN && results == 1, "an argument error is raised", kNames[function]);
        Check(error == lua_tostring(L, -1), "the first bad argument is reported",
              error + " / " + lua_tostring(L, -1));
        const std::vector<Cell> after = Cells(host.console);
        for (int i = 0; i < 2000; ++i) {
            Check(SameCell(before[i], after[i]), "a failed call draws nothing");
        }
        lua_settop(L, 0);
        return;
    }
    Check(status == 0, "the call succeeds", kNames[function] + std::string(": ") +
                                                (lua_isstring(L, -1) ? lua_tostring(L, -1) : ""));
    const std::vector<Cell> after = Cells(host.console);
    switch (function) {
        case 1:
            Check(results == 2 && lua_type(L, 1) == LUA_TNUMBER && lua_tonumber(L, 1) == 1 &&
                      lua_tonumber(L, 2) == 1,
                  "GetCursorPosition gives 1, 1 before any movement");
            break;
        case 2: case 3: case 4: case 5: case 9:
            Check(results == 1 && lua_isboolean(L, 1) && !lua_toboolean(L, 1), "a predicate gives false");
            break;
        case 6:
            Check(results == 0 && null_platform::DebugWrite(0) == text.substr(0, text.find('\0')) &&
                      null_platform::DebugWrite(1) == "\n",
                  "WriteDebug sends the text, then a newline");
            break;
        case 7: {
            Check(results == 0, "DrawSquare gives nothing");
            const std::int64_t column = Rounded(x), row = Rounded(y);
            const bool onGrid = column >= 1 && column <= 80 && row >= 1 && row <= 25;
            const std::int64_t target = onGrid ? (column - 1) + (row - 1) * 80 : -1;
            for (std::int64_t i = 0; i < 2000; ++i) {
                if (i != target) {
                    Check(SameCell(before[i], after[i]), "DrawSquare touches one cell only");
                }
            }
            if (onGrid) {
                const WORD attributes = static_cast<WORD>(
                    static_cast<std::uint64_t>(Rounded(fg)) + 16 * static_cast<std::uint64_t>(Rounded(bg)));
                Check(after[target].Attributes == attributes, "DrawSquare's attribute");
                Check(after[target].Char.UnicodeChar == CodeUnitOfByte(static_cast<unsigned char>(text.c_str()[0])),
                      "DrawSquare's character");
            }
            break;
        }
        case 8:
            Check(results == 0, "Clear gives nothing");
            for (const Cell& cell : after) {
                Check(cell.Char.UnicodeChar == u' ' && cell.Attributes == 0, "Clear makes black spaces");
            }
            break;
        default: break;
    }
    if (function != 7 && function != 8) {
        for (int i = 0; i < 2000; ++i) {
            Check(SameCell(before[i], after[i]), "only the drawing functions draw");
        }
    }
    lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host& host = TheHost();
    FuzzInput in(data, size);
    for (int calls = 0; calls < 64 && !in.Empty(); ++calls) {
        CallOnce(host, in);
    }
    Check(lua_gettop(host.L) == 0, "the stack is left empty");
    return 0;
}
