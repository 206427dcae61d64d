// The argument checks of the host functions: strictly in argument order,
// with the library's "bad argument" texts and the calling line in front,
// and nothing done before a check has failed.
#include <string>

#include "tests/script/environment_fixture.h"
#include "tests/support/scripted_platform.h"

namespace {

using ArgumentErrors = ScriptEnvironment;

struct ErrorCase {
    const char* call;
    const char* message;  // after "cases.lua:2: "
};

// Where several arguments are bad, the earliest one is named: DrawSquare(nil, 1, 'a', 'x', 1) has
// a nil first and a non-number fourth, and the text speaks of #1. A missing argument reads "no
// value", a passed nil reads "nil".
TEST_F(ArgumentErrors, NameTheFirstBadArgumentWithTheLibrarysText) {
    const ErrorCase cases[] = {
        {"DrawSquare(nil, 1, 'a', 'x', 1)",
         "bad argument #1 to 'DrawSquare' (number expected, got nil)"},
        {"DrawSquare()", "bad argument #1 to 'DrawSquare' (number expected, got no value)"},
        {"DrawSquare(1, 'y', {}, nil)",
         "bad argument #2 to 'DrawSquare' (number expected, got string)"},
        {"DrawSquare(1, 2, {}, 1, 1)",
         "bad argument #3 to 'DrawSquare' (string expected, got table)"},
        {"DrawSquare(1, 2, nil, 1, 1)",
         "bad argument #3 to 'DrawSquare' (string expected, got nil)"},
        {"DrawSquare(1, 2, 'a', true, 1)",
         "bad argument #4 to 'DrawSquare' (number expected, got boolean)"},
        {"DrawSquare(1, 2, 'a', 1)",
         "bad argument #5 to 'DrawSquare' (number expected, got no value)"},
        {"DrawSquare(1, 2, 'a', 1, '1x')",
         "bad argument #5 to 'DrawSquare' (number expected, got string)"},
        {"WriteDebug()", "bad argument #1 to 'WriteDebug' (string expected, got no value)"},
        {"WriteDebug(false)", "bad argument #1 to 'WriteDebug' (string expected, got boolean)"},
        {"LoadFile()", "bad argument #1 to 'LoadFile' (string expected, got no value)"},
        {"LoadFile(print)", "bad argument #1 to 'LoadFile' (string expected, got function)"},
        // The name is the one the calling code used.
        {"local paint = DrawSquare paint(1)",
         "bad argument #2 to 'paint' (number expected, got no value)"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Run(std::string("\n") + c.call), std::string("cases.lua:2: ") + c.message);
    }
}

// pcall is a C function, so there is no script line to put in front and no calling code from which
// a name could be read. The text therefore starts with "bad argument" and shows '?' for the name.
TEST_F(ArgumentErrors, CalledFromTheLibraryTheNameIsUnknownAndNoLineIsAdded) {
    EXPECT_EQ(Results("return pcall(DrawSquare, 1, 1, 'a', 1)"),
              "false,bad argument #5 to '?' (number expected, got no value)");
}

TEST_F(ArgumentErrors, LeaveTheBackBufferAndTheDebugOutputUntouched) {
    const std::vector<Cell> before = BackCells();
    // The first four arguments are good here and in the next call, so a function that painted
    // before checking the fifth would change cell 0.
    EXPECT_NE(Run("DrawSquare(1, 1, 'a', 1)"), "");
    EXPECT_NE(Run("DrawSquare(1, 1, 'a', 1, nil)"), "");
    EXPECT_NE(Run("WriteDebug({})"), "");
    const std::vector<Cell> after = BackCells();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(after[i].Char.UnicodeChar, before[i].Char.UnicodeChar) << "cell " << i;
        ASSERT_EQ(after[i].Attributes, before[i].Attributes) << "cell " << i;
    }
    EXPECT_TRUE(scripted::Recorded().debugWrites.empty());
}

TEST_F(ArgumentErrors, FunctionsWithoutArgumentsIgnoreWhateverIsPassed) {
    EXPECT_EQ(Results("return GetCursorPosition({}, nil, 'x')"), "1,1");
    // No input has been polled, so all five answers are false. Passing true or a function shows
    // that an argument is not handed back as the answer.
    EXPECT_EQ(Results("return IsEscapePressed(1), IsEnterPressed(print), "
                      "IsRightMousePressed(true), IsLeftMousePressed('a'), "
                      "IsLeftMouseClicked(nil, 2)"),
              "false,false,false,false,false");
}

}  // namespace
