#include "platform/terminal/box/message_box_layout.h"

#include <algorithm>

#include "platform/terminal/utf8/utf8.h"

namespace {

constexpr WORD kPanel = 0x70;         // black on light grey
constexpr WORD kWarningSign = 0xE0;   // black on yellow
constexpr WORD kErrorSign = 0xCF;     // white on light red
constexpr WORD kButton = 0x1F;        // white on blue: the button has the focus
constexpr WORD kUnder = 0x07;
constexpr WCHAR kEllipsis = 0x2026;
const char kOkLabel[] = "[  OK  ]";
constexpr int kOkWidth = 8;
constexpr int kSignWidth = 3;
constexpr int kLongestLine = 60;

using Line = std::vector<WCHAR>;

// Breaks at line feeds, then wraps each paragraph at spaces to `width`,
// cutting words longer than a line.
std::vector<Line> Wrap(const std::vector<WCHAR>& text, int width) {
    std::vector<Line> lines;
    Line paragraph;
    auto flush = [&]() {
        std::size_t start = 0;
        do {
            std::size_t end = std::min(paragraph.size(), start + width);
            if (end < paragraph.size()) {
                std::size_t space = end;
                while (space > start && paragraph[space] != L' ') {
                    --space;
                }
                if (space > start) {
                    end = space;
                }
            }
            lines.emplace_back(paragraph.begin() + start, paragraph.begin() + end);
            start = end;
            while (start < paragraph.size() && paragraph[start] == L' ') {
                ++start;
            }
        } while (start < paragraph.size());
        paragraph.clear();
    };
    for (WCHAR unit : text) {
        if (unit == L'\n') {
            flush();
        } else if (unit == L'\r') {
            continue;
        } else {
            paragraph.push_back(unit == L'\t' ? L' ' : unit);
        }
    }
    flush();
    return lines;
}

void Put(MessageBoxPicture& box, int column, int row, WCHAR unit, WORD attributes) {
    if (column < 0 || row < 0 || column >= box.width || row >= box.height) {
        return;
    }
    CHAR_INFO& cell = box.cells[static_cast<std::size_t>(row) * box.width + column];
    cell.Char.UnicodeChar = unit;
    cell.Attributes = attributes;
}

void PutText(MessageBoxPicture& box, int column, int row, const char* text, WORD attributes) {
    for (; *text != '\0'; ++text, ++column) {
        Put(box, column, row, static_cast<unsigned char>(*text), attributes);
    }
}

}  // namespace

void LayOutMessageBox(const CHAR_INFO* under, int underWidth, int underHeight, int width,
                      int height, const std::string& caption, const std::string& text,
                      bool error, MessageBoxPicture& box) {
    box.width = std::max(width, 0);
    box.height = std::max(height, 0);
    box.cells.assign(static_cast<std::size_t>(box.width) * box.height, CHAR_INFO{{L' '}, kUnder});
    for (int row = 0; under != nullptr && row < std::min(underHeight, box.height); ++row) {
        for (int column = 0; column < std::min(underWidth, box.width); ++column) {
            box.cells[static_cast<std::size_t>(row) * box.width + column] =
                under[static_cast<std::size_t>(row) * underWidth + column];
        }
    }

    // Frame, padding and sign take 9 columns; a frame, a blank row, the
    // button row and another blank take 5 rows.
    const std::vector<WCHAR> captionUnits = DecodeUtf8(caption);
    const int textWidth = std::max(1, std::min(kLongestLine, box.width - 9));
    std::vector<Line> lines = Wrap(DecodeUtf8(text), textWidth);
    const int maxLines = std::max(1, box.height - 5);
    if (static_cast<int>(lines.size()) > maxLines) {
        lines.resize(maxLines);
        Line& last = lines.back();
        if (static_cast<int>(last.size()) >= textWidth) {
            last.resize(textWidth - 1);
        }
        last.push_back(kEllipsis);
    }
    int longest = 0;
    for (const Line& line : lines) {
        longest = std::max(longest, static_cast<int>(line.size()));
    }
    const int inner = std::max({longest + kSignWidth + 2, static_cast<int>(captionUnits.size()) + 4, kOkWidth + 2});
    const int boxWidth = std::min(inner + 4, box.width);
    const int boxHeight = std::min(static_cast<int>(lines.size()) + 5, box.height);
    const int left = (box.width - boxWidth) / 2;
    const int top = (box.height - boxHeight) / 2;
    const int right = left + boxWidth - 1;
    const int bottom = top + boxHeight - 1;

    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            WCHAR unit = L' ';
            const bool edgeRow = row == top || row == bottom;
            const bool edgeColumn = column == left || column == right;
            if (edgeRow && edgeColumn) {
                unit = row == top ? (column == left ? 0x250C : 0x2510) : (column == left ? 0x2514 : 0x2518);
            } else if (edgeRow) {
                unit = 0x2500;
            } else if (edgeColumn) {
                unit = 0x2502;
            }
            Put(box, column, row, unit, kPanel);
        }
    }
    // The caption sits in the top edge.
    int column = left + 2;
    Put(box, column++, top, L' ', kPanel);
    for (WCHAR unit : captionUnits) {
        if (column >= right - 1) {
            break;
        }
        Put(box, column++, top, unit, kPanel);
    }
    if (column < right) {
        Put(box, column, top, L' ', kPanel);
    }

    const int textTop = top + 2;
    PutText(box, left + 2, textTop, error ? " X " : " ! ", error ? kErrorSign : kWarningSign);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int at = left + 2 + kSignWidth + 2;
        for (WCHAR unit : lines[i]) {
            if (at >= right - 1) {
                break;
            }
            Put(box, at++, textTop + static_cast<int>(i), unit, kPanel);
        }
    }
    box.okRow = bottom - 1;
    box.okLeft = left + (boxWidth - kOkWidth) / 2;
    box.okRight = box.okLeft + kOkWidth - 1;
    PutText(box, box.okLeft, box.okRow, kOkLabel, kButton);
}
