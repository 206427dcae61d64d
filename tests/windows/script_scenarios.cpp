#include "tests/windows/script_scenarios.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/windows/child_process.h"
#include "tests/windows/console_view.h"
#include "tests/windows/message_boxes.h"
#include "tests/windows/scenario_support.h"

void UpdateTrue(const Paths& paths, Outcome& outcome) {
    ChildProcess child(paths.program, Folder(paths, L"update_true"), nullptr);
    if (!StartedOk(child, outcome)) {
        return;
    }
    ExpectExit(child, 0, 15000, outcome);
    std::string expected;
    for (int i = 1; i <= 7; ++i) {
        expected += "update " + std::to_string(i) + " 0.019999999552965\n";
    }
    outcome.Expect(child.DebugOutput() == expected, "debug output " + Quoted(child.DebugOutput()));
    // Each WriteDebug: the text, then the newline alone.
    outcome.Expect(child.DebugWrites() == 14, std::to_string(child.DebugWrites()) + " debug writes for 7 lines");
}

// A failing script: one "Lua error!" box with exactly this text, then
// status 0. Folders marked * are made here.
struct ErrorCase {
    const wchar_t* folder;
    const char* text;
};

const ErrorCase kErrorCases[] = {
    {L"runtime_error", "broken.lua:3: the update failed"},
    {L"draw_error", "FilesToLoad.lua:4: bad argument #5 to 'DrawSquare' (number expected, got no value)"},
    {L"syntax_error", "FilesToLoad.lua:3: unexpected symbol near '='"},
    {L"garbage", "FilesToLoad.lua: bad header in precompiled chunk"},
    {L"error_table", ""},
    {L"error_number", "42"},
    {L"no_draw", "attempt to call a nil value"},
    {L"nested_syntax",
     "FilesToLoad.lua:1: bad argument #1 to 'LoadFile' (outer.lua:1: bad argument #1 to 'LoadFile' "
     "(inner.lua:1: '<name>' expected near '='))"},
    {L"*missing", "cannot open FilesToLoad.lua: No such file or directory"},
    // A folder where the start file should be: Windows refuses to open it
    // (POSIX opens it and then fails to read: "cannot read ...: Is a
    // directory").
    {L"*unreadable", "cannot open FilesToLoad.lua: Permission denied"},
    {nullptr, nullptr},
};

void ErrorBoxes(const Paths& paths, Outcome& outcome) {
    for (const ErrorCase* error = kErrorCases; error->folder != nullptr; ++error) {
        std::wstring folder = Folder(paths, error->folder);
        if (error->folder[0] == L'*') {
            folder = Join(paths.work, error->folder + 1);
            CreateDirectoryW(folder.c_str(), nullptr);
            if (std::wstring(error->folder) == L"*unreadable") {
                CreateDirectoryW(Join(folder, L"FilesToLoad.lua").c_str(), nullptr);
            }
        }
        Outcome one;
        ChildProcess child(paths.program, folder, nullptr);
        if (StartedOk(child, one)) {
            ExpectBox(child, L"Lua error!", error->text, one);
            ExpectExit(child, 0, 10000, one);
        }
        for (const std::string& failure : one.failures) {
            outcome.Expect(false, Narrow(error->folder) + ": " + failure);
        }
    }
}

void Panic(const Paths& paths, Outcome& outcome) {
    ChildProcess child(paths.program, Folder(paths, L"panic"), nullptr);
    if (!StartedOk(child, outcome)) {
        return;
    }
    ExpectBox(child, L"Lua panic!", "undefined global Update", outcome);
    ExpectExit(child, 1, 10000, outcome);
}

// What a careless script or file meets: the state's memory ceiling (set
// by the variable), the matcher's bound on its recursion, files saved with
// a byte order mark; and the string library unchanged besides. Each ends
// in its box, never in a crash.
void Limits(const Paths& paths, Outcome& outcome) {
    const struct {
        const wchar_t* folder;
        const wchar_t* variable;  // or null
        const char* text;
    } runs[] = {
        {L"memory_limit", L"GRIDHOST_MEMORY_LIMIT=64", "not enough memory after about 64 MiB"},
        // The same size with a unit, a fraction and a blank.
        {L"memory_limit", L"GRIDHOST_MEMORY_LIMIT=0.0625 g", "not enough memory after about 64 MiB"},
        {L"pattern_depth", nullptr, "pattern too complex"},
        {L"byte_order_mark", nullptr, "FilesToLoad.lua:2: bad argument #1 to 'LoadFile' (both files read)"},
        // Copied in by test-windows.sh from tests/script.
        {L"strings", nullptr, "string library: all 102 checks passed"},
    };
    for (const auto& run : runs) {
        Outcome one;
        std::vector<std::wstring> extra;
        if (run.variable != nullptr) {
            extra.push_back(run.variable);
        }
        const std::vector<wchar_t> environment = EnvironmentWith(extra);
        ChildProcess child(paths.program, Folder(paths, run.folder), environment.data());
        if (StartedOk(child, one)) {
            ExpectBox(child, L"Lua error!", run.text, one);
            ExpectExit(child, 0, 10000, one);
        }
        for (const std::string& failure : one.failures) {
            outcome.Expect(false, Narrow(run.folder) + ": " + failure);
        }
    }
}

void Numbers(const Paths& paths, Outcome& outcome) {
    const std::wstring folder = Folder(paths, L"numbers");
    ChildProcess child(paths.program, folder, nullptr);
    if (!StartedOk(child, outcome)) {
        return;
    }
    ExpectExit(child, 0, 15000, outcome);
    const std::string expected = ReadText(Join(folder, L"expected.txt"));
    const std::string output = child.DebugOutput();
    outcome.Expect(!expected.empty(), "no expected.txt");
    // Line by line, so that a difference reads as one.
    size_t a = 0;
    size_t b = 0;
    while (a < output.size() || b < expected.size()) {
        const size_t endA = output.find('\n', a);
        const size_t endB = expected.find('\n', b);
        const std::string lineA = output.substr(a, endA == std::string::npos ? std::string::npos : endA - a);
        const std::string lineB = expected.substr(b, endB == std::string::npos ? std::string::npos : endB - b);
        outcome.Expect(lineA == lineB, Quoted(lineA) + ", expected " + Quoted(lineB));
        a = endA == std::string::npos ? output.size() : endA + 1;
        b = endB == std::string::npos ? expected.size() : endB + 1;
    }
}

void Modules(const Paths& paths, Outcome& outcome) {
    // The program copied beside its own lua folder, started in another.
    const std::wstring bin = Folder(paths, L"modules\\bin");
    const std::wstring program = Join(bin, L"gridhost.exe");
    if (!outcome.Expect(CopyFileW(paths.program.c_str(), program.c_str(), FALSE) != 0, "copying the program")) {
        return;
    }
    wchar_t full[MAX_PATH];
    GetFullPathNameW(bin.c_str(), MAX_PATH, full, nullptr);
    const std::string dir = Narrow(full);
    const std::string path = ".\\?.lua;" + dir + "\\lua\\?.lua;" + dir + "\\lua\\?\\init.lua;" + dir + "\\?.lua;" +
                             dir + "\\?\\init.lua";
    const std::string cpath = ".\\?.dll;" + dir + "\\?.dll;" + dir + "\\loadall.dll";
    const std::wstring game = Folder(paths, L"modules\\game");
    {
        const std::vector<wchar_t> environment = EnvironmentWith({});
        ChildProcess child(program, game, environment.data());
        if (!StartedOk(child, outcome)) {
            return;
        }
        ExpectExit(child, 0, 15000, outcome);
        std::string notFound = "module 'absent' not found:\n\tno field package.preload['absent']";
        const std::string files[] = {".\\absent.lua", dir + "\\lua\\absent.lua", dir + "\\lua\\absent\\init.lua",
                                     dir + "\\absent.lua", dir + "\\absent\\init.lua", ".\\absent.dll",
                                     dir + "\\absent.dll", dir + "\\loadall.dll"};
        for (const std::string& file : files) {
            notFound += "\n\tno file '" + file + "'";
        }
        const std::string expected = "path " + path + "\ncpath " + cpath +
                                     "\nnear: current directory\nprobe: lua folder beside the program\n"
                                     "pkg.sub: pkg.sub in the lua folder\n"
                                     "plain: init.lua of a folder beside the program\nloadlib init open\n" +
                                     notFound + "\n";
        outcome.Expect(child.DebugOutput() == expected,
                       "debug output " + Quoted(child.DebugOutput()) + ", expected " + Quoted(expected));
    }
    {
        // The environment replaces the defaults, ";;" standing for them.
        const std::vector<wchar_t> environment =
            EnvironmentWith({L"LUA_PATH=custom\\?.lua;;", L"LUA_CPATH=!\\native\\?.dll"});
        ChildProcess child(program, game, environment.data());
        if (!StartedOk(child, outcome)) {
            return;
        }
        ExpectExit(child, 0, 15000, outcome);
        const std::string expected = "path custom\\?.lua;" + path + ";\ncpath " + dir + "\\native\\?.dll\n";
        const std::string output = LinesStartingWith(child.DebugOutput(), "path ") +
                                   LinesStartingWith(child.DebugOutput(), "cpath ");
        outcome.Expect(output == expected, "debug output " + Quoted(output) + ", expected " + Quoted(expected));
    }
    DeleteFileW(program.c_str());
}
