#include "tests/windows/console_view.h"

ConsoleView::ConsoleView(DWORD processId) : attached(false) {
    FreeConsole();
    if (processId == 0) {
        return;  // the program did not start
    }
    // The console comes up with the process; give it a moment under load.
    for (int attempt = 0; attempt < 200 && !attached; ++attempt) {
        attached = AttachConsole(processId) != 0;
        if (!attached) {
            Sleep(10);
        }
    }
}

ConsoleView::~ConsoleView() {
    if (attached) {
        FreeConsole();
    }
}

std::vector<CHAR_INFO> ConsoleView::Screen() {
    std::vector<CHAR_INFO> cells;
    // CONOUT$ names the screen buffer displayed at the time it is opened.
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        return cells;
    }
    cells.resize(kColumns * kRows);
    SMALL_RECT region{0, 0, kColumns - 1, kRows - 1};
    if (!ReadConsoleOutputW(output, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region) ||
        region.Right != kColumns - 1 || region.Bottom != kRows - 1) {
        cells.clear();
    }
    CloseHandle(output);
    return cells;
}

bool ConsoleView::Write(const std::vector<INPUT_RECORD>& records) {
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) &&
                    written == records.size();
    CloseHandle(input);
    return ok;
}

std::string RowText(const std::vector<CHAR_INFO>& screen, int row) {
    std::string text;
    for (int column = 0; column < kColumns; ++column) {
        const WCHAR c = screen[column + row * kColumns].Char.UnicodeChar;
        text += (c >= 32 && c <= 126) ? static_cast<char>(c) : '?';
    }
    return text;
}
