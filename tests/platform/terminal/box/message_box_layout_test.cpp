// The message box's picture over the picture under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/box/message_box_layout.h"
#include "platform/terminal/utf8/utf8.h"

namespace {

// The canvas's rows as UTF-8 text, for reading.
std::vector<std::string> Rows(const MessageBoxPicture& box) {
    std::vector<std::string> rows;
    for (int row = 0; row < box.height; ++row) {
        std::string text;
        for (int column = 0; column < box.width; ++column) {
            AppendUtf8(box.cells[row * box.width + column].Char.UnicodeChar, text);
        }
        rows.push_back(text);
    }
    return rows;
}

std::string All(const MessageBoxPicture& box) {
    std::string all;
    for (const std::string& row : Rows(box)) {
        all += row + "\n";
    }
    return all;
}

TEST(MessageBoxLayoutTest, CaptionSignTextAndButtonOverThePicture) {
    std::vector<CHAR_INFO> under(80 * 25, CHAR_INFO{{L'.'}, 0x1F});
    MessageBoxPicture box;
    LayOutMessageBox(under.data(), 80, 25, 80, 25, "Lua error!", "main.lua:3: boom", false, box);
    const std::string all = All(box);
    EXPECT_NE(all.find("┌─ Lua error! ─"), std::string::npos) << all;
    EXPECT_NE(all.find(" ! "), std::string::npos);
    EXPECT_NE(all.find("main.lua:3: boom"), std::string::npos);
    ASSERT_GE(box.okRow, 0);
    std::string button;
    for (int column = box.okLeft; column <= box.okRight; ++column) {
        button += static_cast<char>(box.cells[box.okRow * box.width + column].Char.UnicodeChar);
    }
    EXPECT_EQ(button, "[  OK  ]");
    // The picture stays around the box, colours and all.
    EXPECT_EQ(box.cells[0].Char.UnicodeChar, L'.');
    EXPECT_EQ(box.cells[0].Attributes, 0x1F);
    // The error box has the other sign.
    LayOutMessageBox(under.data(), 80, 25, 80, 25, "Lua panic!", "x", true, box);
    EXPECT_NE(All(box).find(" X "), std::string::npos);
}

TEST(MessageBoxLayoutTest, TextIsWrappedAtSpacesAndCutWhenTooLong) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        int height;
        std::vector<std::string> mustShow;
    };
    std::string words;
    for (int i = 0; i < 40; ++i) {
        words += "word" + std::to_string(i) + " ";
    }
    std::string manyLines;
    for (int i = 0; i < 100; ++i) {
        manyLines += "line " + std::to_string(i) + "\n";
    }
    const std::vector<Case> cases = {
        {"words wrap whole", words, 80, 25, {"word0 word1", "word39"}},
        {"line feeds break lines", "first\nsecond", 80, 25, {"first", "second"}},
        {"a long word is cut", std::string(150, 'w'), 80, 25, {std::string(60, 'w')}},
        {"too many lines end in an ellipsis", manyLines, 80, 25, {"line 0", "…"}},
        {"a narrow terminal", words, 30, 25, {"word0"}},
        {"UTF-8 text", "caf\xc3\xa9 \xe2\x86\x92 ok", 80, 25, {"café → ok"}},
        {"invalid bytes", "a\xff" "b", 80, 25, {"a\xef\xbf\xbd" "b"}},
    };
    for (const Case& c : cases) {
        MessageBoxPicture box;
        LayOutMessageBox(nullptr, 0, 0, c.width, c.height, "Lua error!", c.text, false, box);
        const std::string all = All(box);
        for (const std::string& text : c.mustShow) {
            EXPECT_NE(all.find(text), std::string::npos) << c.name << ": " << text << "\n" << all;
        }
        // Every line fits inside the frame: no row is wider than the canvas.
        EXPECT_EQ(static_cast<int>(box.cells.size()), c.width * c.height) << c.name;
        EXPECT_LT(box.okRow, c.height) << c.name;
        EXPECT_LT(box.okRight, c.width) << c.name;
    }
}

TEST(MessageBoxLayoutTest, TinyCanvasesDoNotBreakIt) {
    for (int width = 0; width < 14; ++width) {
        for (int height = 0; height < 8; ++height) {
            MessageBoxPicture box;
            LayOutMessageBox(nullptr, 0, 0, width, height, "Lua panic!", "some text here", true, box);
            EXPECT_EQ(static_cast<int>(box.cells.size()), width * height);
        }
    }
}

}  // namespace
