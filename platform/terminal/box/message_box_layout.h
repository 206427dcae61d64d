// The picture of a message box drawn over the picture under it: a framed
// panel with the caption in its top edge, a sign of its kind, the text
// wrapped to fit, and an OK button. Pure: cells in, cells out.
#pragma once

#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"

struct MessageBoxPicture {
    std::vector<CHAR_INFO> cells;
    int width = 0;
    int height = 0;
    // The OK button's cells, for clicks: columns okLeft..okRight of okRow.
    int okLeft = -1;
    int okRight = -1;
    int okRow = -1;
};

// Lays the box out on a canvas of `width` x `height` cells that shows
// `under` (`underWidth` x `underHeight`, may be null) at its top left.
// `error` picks the error sign, otherwise the warning sign. The text is
// UTF-8 where it is valid; other bytes show as U+FFFD.
void LayOutMessageBox(const CHAR_INFO* under, int underWidth, int underHeight, int width,
                      int height, const std::string& caption, const std::string& text,
                      bool error, MessageBoxPicture& box);
