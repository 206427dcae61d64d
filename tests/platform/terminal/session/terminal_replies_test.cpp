// What the way out counts in the terminal's bytes: its answers, and the
// mouse's reports, wherever a read cuts them; not what merely looks like
// them (a key, a paste holding an answer's bytes).
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/session/terminal_replies.h"

namespace {

using Reply = ReplyScanner::Reply;

// The replies in `bytes`, as letters: a (attributes), p (position), m (mouse).
std::string Replies(const std::string& bytes) {
    ReplyScanner scanner;
    std::string found;
    for (const char byte : bytes) {
        switch (scanner.Feed(static_cast<unsigned char>(byte))) {
        case Reply::DeviceAttributes: found += 'a'; break;
        case Reply::CursorPosition: found += 'p'; break;
        case Reply::MouseReport: found += 'm'; break;
        case Reply::None: break;
        }
    }
    return found;
}

TEST(ReplyScannerTest, FindsAnswersAndMouseReportsAndNothingElse) {
    const struct {
        const char* bytes;
        const char* replies;
    } cases[] = {
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22c", "a"},
        {"\x1b[?62;22c\x1b[12;40R", "ap"},
        {"\x1b[?0u\x1b[?62c", "a"},  // the keyboard protocol's answer is no answer awaited
        {"\x1b[<35;10;5M\x1b[<0;10;5m", "mm"},
        {"\x1b[M #!x", "m"},  // an old-style report's three raw bytes, then a key
        {"\x1b[1;5R", "p"},   // Ctrl+F3 reads as a position too, as the decoder reads it
        {"\x1b[A\x1b[13u\x1b[27;1:3u\x1b[?1;2$y\r", ""},
        {"\x1b[200~\x1b[?62c\x1b[1;1R\x1b[201~\x1b[?62c", "a"},  // pasted bytes are text
        {"\x1b\x1b[?62c", "a"},
        {"\x1b[?62\x1b[1;1R", "p"},  // a sequence cut by another
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* b = c.bytes; *b != '\0'; ++b) {
            shown += *b == '\x1b' ? std::string("\\e") : std::string(1, *b);
        }
        EXPECT_EQ(Replies(c.bytes), c.replies) << shown;
    }
}

TEST(ReplyScannerTest, CountsAcrossReadsOneByteAtATime) {
    // The scanner keeps its place between reads: fed byte by byte it finds
    // what it finds in one go (Replies feeds bytes one at a time already);
    // here a reader's chunks end anywhere.
    const std::string bytes = "\x1b[?62;22c\x1b[3;7R\x1b[<35;1;1M";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        ReplyScanner scanner;
        int found = 0;
        for (const std::string& part : {bytes.substr(0, cut), bytes.substr(cut)}) {
            for (const char byte : part) {
                found += scanner.Feed(static_cast<unsigned char>(byte)) != Reply::None;
            }
        }
        EXPECT_EQ(found, 3) << "cut at " << cut;
    }
}

}  // namespace
