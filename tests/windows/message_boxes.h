// The message boxes of another process, found by caption as a user sees
// them: their text, their owner, and the OK button.
#pragma once

#include <windows.h>

#include <string>

// The top-level window of `processId` with this caption, or null.
HWND FindBox(DWORD processId, const wchar_t* caption);
// Waits for such a window; null after `milliseconds`.
HWND WaitForBox(DWORD processId, const wchar_t* caption, DWORD milliseconds);
// Any top-level window of `processId` that is visible, or null.
HWND AnyWindowOf(DWORD processId);
// The box's message: the text of its static control that has one.
std::string BoxText(HWND box);
std::wstring WindowCaption(HWND window);
// Clicks the box's OK button.
bool PressOk(HWND box);
