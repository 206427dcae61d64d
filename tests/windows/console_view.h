// The console of another process, as this process sees it once attached:
// the picture of its displayed screen buffer and its input queue.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/api/grid_size.h"

constexpr int kColumns = kGridColumns;
constexpr int kRows = kGridRows;

class ConsoleView {
public:
    // Attaches to the console of `processId`, leaving any console of ours.
    explicit ConsoleView(DWORD processId);
    ~ConsoleView();
    ConsoleView(const ConsoleView&) = delete;
    ConsoleView& operator=(const ConsoleView&) = delete;

    bool Attached() const { return attached; }
    // The grid's cells of the screen buffer displayed now; empty when it
    // cannot be read.
    std::vector<CHAR_INFO> Screen();
    // Appends records to the console's input queue.
    bool Write(const std::vector<INPUT_RECORD>& records);

private:
    bool attached;
};

// Row `row` of a picture as text, one character a cell (code units above
// 126 and below 32 as '?').
std::string RowText(const std::vector<CHAR_INFO>& screen, int row);
