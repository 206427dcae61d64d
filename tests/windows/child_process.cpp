#include "tests/windows/child_process.h"

#include <cstdio>
#include <vector>

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& directory,
                           const wchar_t* environment, bool ownConsole,
                           const std::wstring& arguments, const std::wstring& standardOutput)
    : processId(0),
      program(program),
      directory(directory),
      environment(environment),
      ownConsole(ownConsole),
      arguments(arguments),
      standardOutput(standardOutput),
      started(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread(nullptr),
      process(nullptr),
      writes(0),
      exitCode(STILL_ACTIVE) {
    InitializeCriticalSection(&lock);
    // A debugger's events go to the thread that started the process, so
    // that thread starts it and then serves its events until it ends.
    thread = CreateThread(nullptr, 0, DebugLoop, this, 0, nullptr);
    WaitForSingleObject(started, INFINITE);
}

ChildProcess::~ChildProcess() {
    if (thread != nullptr) {
        Terminate();
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (process != nullptr) {
        CloseHandle(process);
    }
    CloseHandle(started);
    DeleteCriticalSection(&lock);
}

DWORD WINAPI ChildProcess::DebugLoop(void* self) {
    static_cast<ChildProcess*>(self)->RunDebugLoop();
    return 0;
}

void ChildProcess::RunDebugLoop() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::vector<wchar_t> commandLine(program.begin(), program.end());
    commandLine.insert(commandLine.begin(), L'"');
    commandLine.push_back(L'"');
    if (!arguments.empty()) {
        commandLine.push_back(L' ');
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    }
    commandLine.push_back(L'\0');
    HANDLE outputFile = INVALID_HANDLE_VALUE;
    if (!standardOutput.empty()) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        outputFile = CreateFileW(standardOutput.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = outputFile;
        startup.hStdError = outputFile;
    }
    const DWORD flags = (ownConsole ? CREATE_NEW_CONSOLE : 0) | DEBUG_ONLY_THIS_PROCESS | CREATE_UNICODE_ENVIRONMENT;
    // On a loaded machine Wine now and then fails to set up the new console
    // in time and refuses the start with ERROR_INTERNAL_ERROR; a start that
    // never happened says nothing about the program, so try it again.
    BOOL created = FALSE;
    for (int attempt = 1; attempt <= 5 && !created; ++attempt) {
        created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                 outputFile != INVALID_HANDLE_VALUE, flags,
                                 const_cast<wchar_t*>(environment), directory.c_str(), &startup, &info);
        if (!created) {
            std::fprintf(stderr, "CreateProcess failed: %lu (attempt %d of 5)\n", GetLastError(), attempt);
            Sleep(500U * static_cast<DWORD>(attempt));
        }
    }
    if (outputFile != INVALID_HANDLE_VALUE) {
        CloseHandle(outputFile);
    }
    if (!created) {
        SetEvent(started);
        return;
    }
    process = info.hProcess;
    CloseHandle(info.hThread);
    processId = info.dwProcessId;
    SetEvent(started);

    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, INFINITE)) {
            break;
        }
        DWORD status = DBG_CONTINUE;
        // A start Wine refused may still have made a process that this
        // thread debugs: what it writes, its crash and above all its exit
        // are not the program's.
        const bool ours = event.dwProcessId == processId;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile != nullptr) {
                CloseHandle(event.u.CreateProcessInfo.hFile);
            }
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr) {
                CloseHandle(event.u.LoadDll.hFile);
            }
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            const OUTPUT_DEBUG_STRING_INFO& text = event.u.DebugString;
            std::string bytes;
            if (ours && !text.fUnicode && text.nDebugStringLength > 0) {
                bytes.resize(text.nDebugStringLength);
                SIZE_T read = 0;
                ReadProcessMemory(process, text.lpDebugStringData, &bytes[0], bytes.size(), &read);
                bytes.resize(read);
                // The length counts the terminating zero.
                if (!bytes.empty() && bytes.back() == '\0') {
                    bytes.pop_back();
                }
            }
            EnterCriticalSection(&lock);
            output += bytes;
            writes += ours ? 1 : 0;
            LeaveCriticalSection(&lock);
            break;
        }
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_DEBUG_INFO& exception = event.u.Exception;
            if (exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                status = DBG_EXCEPTION_NOT_HANDLED;
                if (ours && !exception.dwFirstChance) {
                    char line[64];
                    std::snprintf(line, sizeof line, "unhandled exception 0x%08lx\n",
                                  exception.ExceptionRecord.ExceptionCode);
                    EnterCriticalSection(&lock);
                    crashes += line;
                    LeaveCriticalSection(&lock);
                }
            }
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            if (ours) {
                EnterCriticalSection(&lock);
                exitCode = event.u.ExitProcess.dwExitCode;
                LeaveCriticalSection(&lock);
            }
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (ours && event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
            break;
        }
    }
}

std::string ChildProcess::DebugOutput() {
    EnterCriticalSection(&lock);
    std::string copy = output;
    LeaveCriticalSection(&lock);
    return copy;
}

int ChildProcess::DebugWrites() {
    EnterCriticalSection(&lock);
    const int count = writes;
    LeaveCriticalSection(&lock);
    return count;
}

bool ChildProcess::WaitForDebugOutput(const std::string& text, DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        if (DebugOutput().find(text) != std::string::npos) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(10);
    }
}

bool ChildProcess::WaitForExit(DWORD milliseconds) {
    if (thread == nullptr || WaitForSingleObject(thread, milliseconds) != WAIT_OBJECT_0) {
        return false;
    }
    return true;
}

std::string ChildProcess::Crashes() {
    EnterCriticalSection(&lock);
    std::string copy = crashes;
    LeaveCriticalSection(&lock);
    return copy;
}

void ChildProcess::Terminate() {
    if (process != nullptr && WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process, 255);
    }
}
