/*
 * Recognises a terminal's answers and mouse reports one byte at a time, keeping its place in
 * members so that a sequence split between two reads is still found. Feed collects a CSI's prefix,
 * separators and first number, and FinishCsi judges them at the final byte. Old-style mouse
 * reports and pastes have no reply at that point, so they move the scanner into states of their
 * own.
 */
#include "platform/terminal/session/terminal_replies.h"

namespace {

const char kPasteEnd[] = "\x1b[201~";

}  // namespace

ReplyScanner::Reply ReplyScanner::Feed(unsigned char byte) {
    switch (state) {
    case State::Ground:
        if (byte == 0x1b) {
            state = State::Escape;
        }
        return Reply::None;
    case State::Escape:
        if (byte == '[') {
            state = State::Csi;
            prefix = 0;
            separators = 0;
            firstNumber = 0;
            digits = true;
        } else {
            state = byte == 0x1b ? State::Escape : State::Ground;
        }
        return Reply::None;
    case State::Csi:
        if (prefix == 0 && separators == 0 && firstNumber == 0 && digits && (byte == '?' || byte == '<' || byte == '>')) {
            prefix = byte;
        } else if (byte >= '0' && byte <= '9') {
            // The cap keeps a long run of digits from overflowing: 9999 can still grow to 99999,
            // which then stays.
            if (separators == 0 && firstNumber < 10000) {
                firstNumber = firstNumber * 10 + (byte - '0');
            }
        } else if (byte == ';') {
            ++separators;
        } else if (byte >= 0x40 && byte <= 0x7e) {
            // Set before FinishCsi, which may replace it with X10Mouse or Paste.
            state = State::Ground;
            return FinishCsi(byte);
        } else if (byte == 0x1b) {
            state = State::Escape;
        } else if (byte < 0x20 || byte > 0x3f) {
            state = State::Ground;  // no sequence of a terminal's
        } else {
            digits = false;
        }
        return Reply::None;
    case State::X10Mouse:
        // The raw bytes are counted, not examined: an ESC among them starts no sequence.
        if (--x10Left == 0) {
            state = State::Ground;
            return Reply::MouseReport;
        }
        return Reply::None;
    case State::Paste:
        // On a mismatch an ESC counts as the first byte of a new match, so ESC [ 2 ESC [ 2 0 1 ~
        // still ends the paste.
        pasteMatched = byte == static_cast<unsigned char>(kPasteEnd[pasteMatched]) ? pasteMatched + 1
                       : byte == 0x1b                                             ? 1
                                                                                  : 0;
        if (kPasteEnd[pasteMatched] == '\0') {
            state = State::Ground;
        }
        return Reply::None;
    }
    return Reply::None;
}

ReplyScanner::Reply ReplyScanner::FinishCsi(unsigned char final) {
    if (prefix == '?' && final == 'c') {
        return Reply::DeviceAttributes;  // however many attributes it lists
    }
    if (prefix == '<' && (final == 'M' || final == 'm')) {
        return Reply::MouseReport;
    }
    // ESC [ 5 ; 10 R passes: one separator, and nothing but digits around it.
    if (prefix == 0 && final == 'R' && separators == 1 && digits) {
        return Reply::CursorPosition;
    }
    if (prefix == 0 && final == 'M' && separators == 0 && firstNumber == 0) {
        state = State::X10Mouse;  // CSI M and three raw bytes
        x10Left = 3;
    } else if (prefix == 0 && final == '~' && firstNumber == 200 && separators == 0) {
        state = State::Paste;
        pasteMatched = 0;
    }
    return Reply::None;
}
