// The terminfo entry's flags: the bytes of both formats, the directories
// searched, and the machine's own entries read as ncurses reads them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/render/terminfo_entry.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace {

// Builds compiled terminfo entries byte by byte and checks how one boolean, kBackColorErase, is
// read from them. Entry puts a header of Short fields before names, booleans and a number, and
// Flag hands the bytes straight to EntryFlag. The directory test writes such entries to disk and
// looks them up by terminal name through TerminalFlag; the last test compares installed entries
// with what infocmp and tput report. Short puts the low byte first, so -4 becomes 0xFC 0xFF.
std::string Short(int value) {
    return std::string(1, static_cast<char>(value & 0xFF)) + static_cast<char>((value >> 8) & 0xFF);
}

// An entry of `magic` named `names` whose booleans are `booleans`, then a
// number, as tic writes it.
std::string Entry(int magic, const std::string& names, const std::string& booleans) {
    // The closing NUL counts in the names size: "xterm|a terminal" has 16 characters and gives 17.
    const std::string named = names + '\0';
    // The header is six shorts, 12 bytes: magic, names size, count of booleans, one number, then
    // zeros for the strings. The number 80 takes two bytes under magic 0432, otherwise four, low
    // half first.
    return Short(magic) + Short(static_cast<int>(named.size())) + Short(static_cast<int>(booleans.size())) +
           Short(1) + Short(0) + Short(0) + named + booleans + (((named.size() + booleans.size()) % 2) ? "\0" : "") +
           (magic == 0432 ? Short(80) : Short(80) + Short(0));
}

// Booleans up to bce, bce itself `bce`.
std::string Booleans(char bce, int count = kBackColorErase + 1) {
    std::string booleans(static_cast<std::size_t>(count), '\0');
    // A shorter count, such as 0 or 20, leaves no byte for bce, and writing it would run past the
    // string.
    if (count > kBackColorErase) {
        booleans[kBackColorErase] = bce;
    }
    return booleans;
}

TerminfoFlag Flag(const std::string& entry) {
    return EntryFlag(reinterpret_cast<const unsigned char*>(entry.data()), entry.size(), kBackColorErase);
}

TEST(TerminfoEntryTest, TheFlagIsReadFromEitherFormatAndNothingElseIsTrusted) {
    const std::string legacySet = Entry(0432, "xterm|a terminal", Booleans(1));
    struct Case {
        const char* name;
        std::string entry;
        TerminfoFlag expected;
    };
    // The cut at 12 + 17 + 10 keeps header, names and ten booleans, fewer than the header
    // promises, so the answer is Unknown; a stated count of 20 that ends early is Unset. After the
    // negative size's header fields all bytes are 1, so a stray read would look like a set flag.
    const Case cases[] = {
        {"legacy, set", legacySet, TerminfoFlag::Set},
        {"32-bit numbers, set", Entry(01036, "kitty", Booleans(1)), TerminfoFlag::Set},
        {"absent", Entry(0432, "vt100", Booleans(0)), TerminfoFlag::Unset},
        {"cancelled", Entry(0432, "vt100", Booleans(static_cast<char>(0xFE))), TerminfoFlag::Unset},
        {"the booleans stop before it", Entry(0432, "vt52", Booleans(1, 20)), TerminfoFlag::Unset},
        {"another magic", Entry(0433, "xterm", Booleans(1)), TerminfoFlag::Unknown},
        {"cut short before it", legacySet.substr(0, 12 + 17 + 10), TerminfoFlag::Unknown},
        {"no whole header", legacySet.substr(0, 11), TerminfoFlag::Unknown},
        {"a negative names size", Short(0432) + Short(-4) + Short(40) + std::string(60, '\1'), TerminfoFlag::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Flag(c.entry), c.expected) << c.name;
    }
}

TEST(TerminfoEntryTest, TheDirectoriesAreSearchedInNcursesOrder) {
    EXPECT_EQ(TerminfoSearchPath(nullptr, nullptr, nullptr), "/etc/terminfo:/lib/terminfo:/usr/share/terminfo");
    // An empty element in the third argument becomes /usr/share/terminfo, so ":" below, two empty
    // elements, yields it twice before the three defaults.
    EXPECT_EQ(TerminfoSearchPath("/t", "/h", "/a::/b"),
              "/t:/h/.terminfo:/a:/usr/share/terminfo:/b:/etc/terminfo:/lib/terminfo:/usr/share/terminfo");
    EXPECT_EQ(TerminfoSearchPath("", "", ":"),
              "/usr/share/terminfo:/usr/share/terminfo:/etc/terminfo:/lib/terminfo:/usr/share/terminfo");

    ScratchDirectory scratch;
    const std::string first = scratch.Path() + "/first";
    const std::string second = scratch.Path() + "/second";
    // mkdir makes one level at a time, so parents come before their children.
    for (const std::string& directory : {first, first + "/x", first + "/6b", second, second + "/x", second + "/r"}) {
        mkdir(directory.c_str(), 0755);
    }
    WriteFile(first + "/x/xbroken", "not an entry");
    WriteFile(second + "/x/xbroken", Entry(0432, "xbroken", Booleans(1)));
    WriteFile(first + "/x/xfirst", Entry(0432, "xfirst", Booleans(0)));
    WriteFile(second + "/x/xfirst", Entry(0432, "xfirst", Booleans(1)));
    WriteFile(first + "/6b/kitty", Entry(01036, "kitty", Booleans(1)));
    WriteFile(second + "/r/rxvt", Entry(0432, "rxvt", Booleans(1)));
    // The empty element in the middle must not end the search: rxvt exists only under second.
    const std::string path = first + "::" + second;
    struct Case {
        const char* term;
        TerminfoFlag expected;
    };
    // Joined to first/./ the name ../second/r/rxvt would reach a real entry whose flag is set, so
    // Unknown shows that the name itself is refused.
    const Case cases[] = {
        {"xfirst", TerminfoFlag::Unset},  // the first entry found decides
        {"xbroken", TerminfoFlag::Set},   // one that cannot be read does not
        {"kitty", TerminfoFlag::Set},     // by hexadecimal code, as on macOS
        {"rxvt", TerminfoFlag::Set},
        {"nowhere", TerminfoFlag::Unknown},
        {"../second/r/rxvt", TerminfoFlag::Unknown},  // a name, never a path
        {"..", TerminfoFlag::Unknown},
        {"", TerminfoFlag::Unknown},
        {nullptr, TerminfoFlag::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TerminalFlag(c.term, path, kBackColorErase), c.expected) << (c.term ? c.term : "(null)");
    }
}

TEST(TerminfoEntryTest, TheMachinesEntriesSayWhatNcursesReadsInThem) {
    // tput, of ncurses, answers a boolean by its exit status.
    const std::string path =
        TerminfoSearchPath(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS"));
    // Counts the entries compared with tput, so that a machine with none fails instead of passing
    // unchecked.
    int found = 0;
    for (const char* term : {"xterm", "xterm-256color", "rxvt-unicode-256color", "xterm-kitty", "screen",
                             "screen-bce", "tmux-256color", "linux", "vt100"}) {
        const std::string name = std::string("'") + term + "'";
        // infocmp inherits the same environment that path was built from, so both should miss the
        // same entries.
        if (std::system(("infocmp " + name + " >/dev/null 2>&1").c_str()) != 0) {
            EXPECT_EQ(TerminalFlag(term, path, kBackColorErase), TerminfoFlag::Unknown) << term;
            continue;
        }
        ++found;
        const bool bce = std::system(("tput -T " + name + " bce >/dev/null 2>&1").c_str()) == 0;
        EXPECT_EQ(TerminalFlag(term, path, kBackColorErase), bce ? TerminfoFlag::Set : TerminfoFlag::Unset) << term;
    }
    EXPECT_GT(found, 0) << "no terminfo entry found at all (ncurses-base)";
}

}  // namespace
