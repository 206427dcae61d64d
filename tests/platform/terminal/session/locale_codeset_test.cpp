// The codeset of the locale the environment names, read without taking the
// locale on; for a locale that is not installed, the codeset of its name.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/terminal/session/locale_codeset.h"

namespace {

void Set(const char* variable, const char* value) {
    if (value == nullptr) {
        unsetenv(variable);
    } else {
        setenv(variable, value, 1);
    }
}

TEST(LocaleCodesetTest, TheCodesetOfTheLocaleTheEnvironmentNames) {
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        const char* codeset;
    };
    const Case cases[] = {
        {"C.UTF-8", nullptr, nullptr, "UTF-8"},
        {"C", nullptr, nullptr, "ANSI_X3.4-1968"},
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},     // nothing named: C
        {"", "", "POSIX", "ANSI_X3.4-1968"},
        {nullptr, "C.UTF-8", "C", "UTF-8"},                // LC_CTYPE before LANG
        {"C", "C.UTF-8", nullptr, "ANSI_X3.4-1968"},       // LC_ALL before both
        // Not installed: the name says it.
        {"xx_YY.UTF-8", nullptr, nullptr, "UTF-8"},
        {nullptr, nullptr, "xx_YY.ISO-8859-15@euro", "ISO-8859-15"},
        {"xx_YY", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        Set("LC_ALL", c.all);
        Set("LC_CTYPE", c.ctype);
        Set("LANG", c.lang);
        EXPECT_EQ(LocaleCodeset(), c.codeset) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                              << (c.lang ? c.lang : "-");
        // The process's own locale, the scripts', stays "C".
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    }
}

}  // namespace
