// Every key of the gridhost module from the terminal's bytes, for a game
// that reads them all: each name in every form a terminal sends it, the
// modifier keys, and the text typed and pasted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/api/key_names.h"
#include "platform/terminal/input/input_decoder.h"
#include "tests/platform/terminal/input/observed_decoder.h"
#include "tests/platform/terminal/input/records_text.h"

namespace {

// "a" a key going down, "^a" going up, "=a" found held all along (no new
// press), "+shift" and the like the modifiers
// its state holds (but for a modifier key's own), 'x' a code unit typed
// (U+00E9 beyond ASCII).
std::string Keys(const std::vector<INPUT_RECORD>& records) {
    std::string text;
    for (const INPUT_RECORD& record : records) {
        if (record.EventType != KEY_EVENT) {
            continue;
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        std::string one;
        if (key.wVirtualKeyCode == 0) {
            const unsigned unit = key.uChar.UnicodeChar;
            char typed[16];
            std::snprintf(typed, sizeof typed, unit >= ' ' && unit < 0x7f ? "'%c'" : "'U+%04X'", unit);
            one = typed;
        } else {
            const int named = KeyOfVirtualKey(key.wVirtualKeyCode);
            const char* how = !key.bKeyDown ? "^" : key.wRepeatCount == 0 ? "=" : "";
            one = std::string(how) + (named == kNoKey ? "?" : kKeyNames[named].name);
            const WORD k = key.wVirtualKeyCode;
            const DWORD state = k == VK_SHIFT || k == VK_CONTROL || k == VK_MENU ? 0 : key.dwControlKeyState;
            if (key.bKeyDown && (state & SHIFT_PRESSED) != 0) one += "+shift";
            if (key.bKeyDown && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0) one += "+ctrl";
            if (key.bKeyDown && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0) one += "+alt";
        }
        text += (text.empty() ? "" : " ") + one;
    }
    return text;
}

// Every key and its text: the bytes in one read (or two, cut at `cut`,
// 1 ms apart), then polls past every timeout, so that every key has gone
// up again.
std::string Decoded(const std::string& bytes, bool exact = false, std::size_t cut = 0) {
    ObservedDecoder decoder;
    decoder.SetEveryKey(true);
    decoder.SetExactKeys(exact);
    std::vector<INPUT_RECORD> records;
    std::int64_t now = 1000 * kMs;
    decoder.Decode(bytes.data(), cut, now, records);
    now += kMs;
    decoder.Decode(bytes.data() + cut, bytes.size() - cut, now, records);
    for (int i = 0; i < 8; ++i) {
        now += 2000 * kMs;
        decoder.Decode(nullptr, 0, now, records);
    }
    return Keys(records);
}

struct Case {
    std::string bytes;
    std::string expected;
};

TEST(EveryKeyTest, EachNameInEveryFormATerminalSendsIt) {
    std::vector<Case> cases = {
        {" ", "' ' space ^space"},
        {"\r", "enter ^enter"},
        {"\x1b", "escape ^escape"},
        {"\t", "tab ^tab"},
        {"\x7f", "backspace ^backspace"},
        {"\b", "backspace ^backspace"},
        // The cursor and editing keys: CSI, SS3 (the application form),
        // the "~" forms of xterm, the Linux console and rxvt-unicode.
        {"\x1b[A", "up ^up"}, {"\x1bOA", "up ^up"},
        {"\x1b[B", "down ^down"}, {"\x1bOB", "down ^down"},
        {"\x1b[C", "right ^right"}, {"\x1bOC", "right ^right"},
        {"\x1b[D", "left ^left"}, {"\x1bOD", "left ^left"},
        {"\x1b[H", "home ^home"}, {"\x1bOH", "home ^home"}, {"\x1b[1~", "home ^home"}, {"\x1b[7~", "home ^home"},
        {"\x1b[F", "end ^end"}, {"\x1bOF", "end ^end"}, {"\x1b[4~", "end ^end"}, {"\x1b[8~", "end ^end"},
        {"\x1b[2~", "insert ^insert"},
        {"\x1b[3~", "delete ^delete"},
        {"\x1b[5~", "pageup ^pageup"},
        {"\x1b[6~", "pagedown ^pagedown"},
        // F1 to F4 as xterm (SS3) and rxvt-unicode (CSI ~) send them.
        {"\x1bOP", "f1 ^f1"}, {"\x1b[11~", "f1 ^f1"},
        {"\x1bOQ", "f2 ^f2"}, {"\x1b[12~", "f2 ^f2"},
        {"\x1bOR", "f3 ^f3"}, {"\x1b[13~", "f3 ^f3"},
        {"\x1bOS", "f4 ^f4"}, {"\x1b[14~", "f4 ^f4"},
        {"\x1b[15~", "f5 ^f5"}, {"\x1b[17~", "f6 ^f6"}, {"\x1b[18~", "f7 ^f7"}, {"\x1b[19~", "f8 ^f8"},
        {"\x1b[20~", "f9 ^f9"}, {"\x1b[21~", "f10 ^f10"}, {"\x1b[23~", "f11 ^f11"}, {"\x1b[24~", "f12 ^f12"},
        // Modifiers as xterm tells them, and rxvt-unicode's own forms; a
        // terminal tells them only with a key, which they go down with.
        {"\x1b[1;2A", "shift up+shift ^up ^shift"},
        {"\x1b[1;5D", "ctrl left+ctrl ^left ^ctrl"},
        {"\x1b[3;3~", "alt delete+alt ^delete ^alt"},
        {"\x1b[1;2P", "shift f1+shift ^f1 ^shift"},
        {"\x1b[Z", "shift tab+shift ^tab ^shift"},
        {"\x1b[a", "shift up+shift ^up ^shift"},
        {"\x1bOd", "ctrl left+ctrl ^left ^ctrl"},
        {"\x1b[2$", "shift insert+shift ^insert ^shift"},
        {"\x1b[5^", "ctrl pageup+ctrl ^pageup ^ctrl"},
        {"\x1b[3@", "shift ctrl delete+shift+ctrl ^delete ^shift ^ctrl"},
        {"\x1b[25~", "shift f3+shift ^f3 ^shift"},
        {"\x1b[34~", "shift f10+shift ^f10 ^shift"},
        // Ctrl and Alt with letters, Space and Backspace.
        {"\x01", "ctrl a+ctrl ^a ^ctrl"},
        {"\x1a", "ctrl z+ctrl ^z ^ctrl"},
        {std::string(1, '\0'), "ctrl space+ctrl ^space ^ctrl"},
        {"\x1bq", "alt q+alt ^q ^alt"},
        {"\x1bQ", "shift alt q+shift+alt ^q ^shift ^alt"},
        {"\x1b\x7f", "alt backspace+alt ^backspace ^alt"},
        {"\x1b\r", "alt enter+alt ^enter ^alt"},
        // Signs type, with no key of their own.
        {"!/~", "'!' '/' '~'"},
    };
    // The letters and digits: each types itself and presses its key; a
    // capital with Shift.
    for (const KeyName& key : kKeyNames) {
        const std::string name = key.name;
        if (name.size() == 1) {
            cases.push_back({name, "'" + name + "' " + name + " ^" + name});
        }
        if (name.size() == 1 && name[0] >= 'a') {
            const std::string capital(1, static_cast<char>(name[0] - 'a' + 'A'));
            cases.push_back({capital, "'" + capital + "' shift " + name + "+shift ^" + name + " ^shift"});
        }
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Decoded(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
    }
}

TEST(EveryKeyTest, KittyReportsEachKeyWithItsReleaseAndItsText) {
    const Case cases[] = {
        {"\x1b[97;;97u\x1b[97;1:3u", "a 'a' ^a"},
        {"\x1b[57441;2u\x1b[97;2;65u\x1b[97;2:2;65u\x1b[97;2:3u\x1b[57441;2:3u", "shift a+shift 'A' a+shift 'A' ^a ^shift"},
        {"\x1b[49u\x1b[49;1:3u", "1 ^1"},
        {"\x1b[57399u\x1b[57399;1:3u", "0 ^0"},
        {"\x1b[32;;32u\x1b[32;1:3u", "space ' ' ^space"},
        {"\x1b[9u\x1b[9;1:3u\x1b[127u\x1b[127;1:3u", "tab ^tab backspace ^backspace"},
        {"\x1b[A\x1b[1;1:3A\x1b[1;2B\x1b[1;2:3B", "up ^up down+shift ^down"},
        {"\x1b[H\x1b[1;1:3H\x1b[F\x1b[1;1:3F", "home ^home end ^end"},
        {"\x1b[2~\x1b[2;1:3~\x1b[3~\x1b[3;1:3~", "insert ^insert delete ^delete"},
        {"\x1b[5~\x1b[5;1:3~\x1b[6~\x1b[6;1:3~", "pageup ^pageup pagedown ^pagedown"},
        {"\x1b[P\x1b[1;1:3P\x1b[13~\x1b[13;1:3~\x1b[1;1:3R", "f1 ^f1 f3 ^f3 ^f3"},
        {"\x1b[24~\x1b[24;1:3~", "f12 ^f12"},
        {"\x1b[57442;5u\x1b[57442;5:3u\x1b[57449;3u\x1b[57449;3:3u", "ctrl ^ctrl alt ^alt"},
        {"\x1b[57419u\x1b[57419;1:3u", "up ^up"},
        {"\x1b[0;;233u", "'U+00E9'"},  // text with no key of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decoded(c.bytes, true), c.expected) << ::testing::PrintToString(c.bytes);
    }
}

TEST(EveryKeyTest, TypedAndPastedTextComesAsTextAlone) {
    const Case cases[] = {
        {"\xc3\xa9\xe2\x82\xac", "'U+00E9' 'U+20AC'"},
        {"\xf0\x9f\x98\x80", "'U+D83D' 'U+DE00'"},
        // No UTF-8: a stray continuation, a character broken off, an
        // overlong form; what follows is read afresh.
        {"\x80" "\xe2\x82" "z" "\xc0\xaf", "'z' z ^z"},
        // A paste is text, its line breaks and controls no keys, the start
        // of an end marker that is none text again.
        {"\x1b[200~Hi \xc3\xa9\r\n\t\x1b[201x\x1b[201~", "'H' 'i' ' ' 'U+00E9' '[' '2' '0' '1' 'x'"},
        // A paste that ends in Escape ends, and Enter after it counts.
        {"\x1b[200~x\x1b\x1b[201~\r", "'x' enter ^enter"},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            EXPECT_EQ(Decoded(c.bytes, false, cut), c.expected) << ::testing::PrintToString(c.bytes) << " cut at " << cut;
        }
    }
    // A paste of a whole file is cut at 64 Ki code units a poll.
    ObservedDecoder decoder;
    decoder.SetEveryKey(true);
    std::vector<INPUT_RECORD> records;
    const std::string paste = "\x1b[200~" + std::string(1 << 20, 'x') + "\x1b[201~";
    decoder.Decode(paste.data(), paste.size(), 0, records);
    EXPECT_EQ(records.size(), 64u << 10);
}

TEST(EveryKeyTest, AHeldKeyIsOnePressAndDownAgainWhileItsRepeatsCome) {
    // X's default repeat, polls every 20 ms: the press is down until no
    // repeat can follow it, up through the repeat delay, then down again,
    // as held all along, until the repeats stop.
    const struct {
        bool everyKey;
        const char* expected;
    } cases[] = {
        {true, "0:a 100:^a 700:=a 1080:^a"},
        {false, "0:space 100:^space"},  // the three keys alone, as ever
    };
    for (const auto& c : cases) {
        ObservedDecoder decoder;
        decoder.SetEveryKey(c.everyKey);
        const std::string key = c.everyKey ? "a" : " ";
        std::string seen;
        for (int at = 0; at <= 1400; at += 20) {
            const bool byte = at == 0 || (at >= 660 && at <= 980 && (at - 660) % 40 == 0);
            std::vector<INPUT_RECORD> records;
            decoder.Decode(key.data(), byte ? 1 : 0, at * kMs, records);
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [](const INPUT_RECORD& r) { return r.Event.KeyEvent.wVirtualKeyCode == 0; }),
                          records.end());
            if (!records.empty()) {
                seen += (seen.empty() ? "" : " ") + std::to_string(at) + ":" + Keys(records);
            }
        }
        EXPECT_EQ(seen, c.expected) << c.everyKey;
    }
}

TEST(EveryKeyTest, WithoutItThePasteEndingInEscapeStillEndsAndOnlyTheThreeKeysCount) {
    ObservedDecoder decoder;
    std::vector<INPUT_RECORD> records;
    const std::string bytes = "\x1b[200~x\x1b\x1b[201~\rab\x1b[A\x1b[97u";
    decoder.Decode(bytes.data(), bytes.size(), 0, records);
    decoder.Decode(nullptr, 0, 2000 * kMs, records);
    EXPECT_EQ(Keys(records), "enter ^enter");
}

}  // namespace
