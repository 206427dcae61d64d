// The keys that games name through the gridhost module, each with the
// virtual key the console reports for it: one table for the Console's key
// state, the module's names, the terminal's decoder and the page (the web
// build writes it into gridhost-constants.js).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/api/windows_console_api.h"

struct KeyName {
    const char* name;
    WORD virtualKey;
};

// Enter and Escape first, as the Console has them, then Space: where keys
// are handed out in the table's order, those three come as they always did.
inline constexpr KeyName kKeyNames[] = {
    {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"space", VK_SPACE},
    {"a", 'A'}, {"b", 'B'}, {"c", 'C'}, {"d", 'D'}, {"e", 'E'}, {"f", 'F'}, {"g", 'G'},
    {"h", 'H'}, {"i", 'I'}, {"j", 'J'}, {"k", 'K'}, {"l", 'L'}, {"m", 'M'}, {"n", 'N'},
    {"o", 'O'}, {"p", 'P'}, {"q", 'Q'}, {"r", 'R'}, {"s", 'S'}, {"t", 'T'}, {"u", 'U'},
    {"v", 'V'}, {"w", 'W'}, {"x", 'X'}, {"y", 'Y'}, {"z", 'Z'},
    {"0", '0'}, {"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'},
    {"5", '5'}, {"6", '6'}, {"7", '7'}, {"8", '8'}, {"9", '9'},
    {"tab", VK_TAB}, {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"insert", VK_INSERT},
    {"home", VK_HOME}, {"end", VK_END}, {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT},
    {"up", VK_UP}, {"down", VK_DOWN}, {"left", VK_LEFT}, {"right", VK_RIGHT},
    {"f1", VK_F1}, {"f2", VK_F1 + 1}, {"f3", VK_F1 + 2}, {"f4", VK_F1 + 3},
    {"f5", VK_F1 + 4}, {"f6", VK_F1 + 5}, {"f7", VK_F1 + 6}, {"f8", VK_F1 + 7},
    {"f9", VK_F1 + 8}, {"f10", VK_F1 + 9}, {"f11", VK_F1 + 10}, {"f12", VK_F1 + 11},
    {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL}, {"alt", VK_MENU},
};
constexpr int kKeyCount = static_cast<int>(sizeof kKeyNames / sizeof kKeyNames[0]);
constexpr int kNoKey = -1;

namespace key_names_detail {

// The key of each virtual-key code: the keypad's digits are the digits,
// the left and right modifier keys (the page names them so) the modifier.
constexpr std::array<std::int8_t, 256> KeysOfVirtualKeys() {
    std::array<std::int8_t, 256> keys{};
    for (std::int8_t& key : keys) {
        key = kNoKey;
    }
    for (int i = 0; i < kKeyCount; ++i) {
        keys[kKeyNames[i].virtualKey] = static_cast<std::int8_t>(i);
    }
    for (int digit = 0; digit <= VK_NUMPAD9 - VK_NUMPAD0; ++digit) {
        keys[VK_NUMPAD0 + digit] = keys['0' + digit];
    }
    keys[VK_LSHIFT] = keys[VK_RSHIFT] = keys[VK_SHIFT];
    keys[VK_LCONTROL] = keys[VK_RCONTROL] = keys[VK_CONTROL];
    keys[VK_LMENU] = keys[VK_RMENU] = keys[VK_MENU];
    return keys;
}
inline constexpr std::array<std::int8_t, 256> kKeysOfVirtualKeys = KeysOfVirtualKeys();

}  // namespace key_names_detail

// The index in kKeyNames of the key a virtual-key code stands for, or
// kNoKey.
constexpr int KeyOfVirtualKey(WORD virtualKey) {
    return virtualKey < 256 ? key_names_detail::kKeysOfVirtualKeys[virtualKey] : kNoKey;
}

// The index in kKeyNames of the name `length` bytes long, or kNoKey.
inline int KeyOfName(const char* name, std::size_t length) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (std::strlen(kKeyNames[i].name) == length && std::memcmp(kKeyNames[i].name, name, length) == 0) {
            return i;
        }
    }
    return kNoKey;
}
