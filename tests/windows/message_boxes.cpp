#include "tests/windows/message_boxes.h"

#include <vector>

namespace {

struct Search {
    DWORD processId;
    const wchar_t* caption;  // null: any visible window
    HWND found;
};

BOOL CALLBACK TestTopLevel(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId) {
        return TRUE;
    }
    if (search.caption == nullptr ? IsWindowVisible(window) != 0
                                  : WindowCaption(window) == search.caption) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

struct TextSearch {
    std::wstring text;
};

BOOL CALLBACK TestChild(HWND window, LPARAM parameter) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (lstrcmpiW(className, L"Static") != 0) {
        return TRUE;
    }
    const std::wstring text = WindowCaption(window);
    if (!text.empty()) {
        reinterpret_cast<TextSearch*>(parameter)->text = text;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::wstring WindowCaption(HWND window) {
    // WM_GETTEXT rather than GetWindowText, which does not ask windows of
    // other processes.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return std::wstring(text.data());
}

HWND FindBox(DWORD processId, const wchar_t* caption) {
    Search search{processId, caption, nullptr};
    EnumWindows(TestTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForBox(DWORD processId, const wchar_t* caption, DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        HWND box = FindBox(processId, caption);
        if (box != nullptr || GetTickCount64() >= deadline) {
            return box;
        }
        Sleep(20);
    }
}

HWND AnyWindowOf(DWORD processId) {
    Search search{processId, nullptr, nullptr};
    EnumWindows(TestTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string BoxText(HWND box) {
    TextSearch search;
    EnumChildWindows(box, TestChild, reinterpret_cast<LPARAM>(&search));
    // The scripts' messages are ASCII.
    std::string text;
    for (wchar_t c : search.text) {
        text += c < 128 ? static_cast<char>(c) : '?';
    }
    return text;
}

bool PressOk(HWND box) {
    HWND button = GetDlgItem(box, IDOK);
    if (button == nullptr) {
        return false;
    }
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != 0;
}
