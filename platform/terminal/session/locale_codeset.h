// The character set of the locale the environment names for characters
// (LC_ALL, LC_CTYPE, LANG), read without taking it on: the process stays
// in the "C" locale, whose character classes and case rules the scripts'
// string functions and the Lua lexer rely on.
#pragma once

#include <string>

// nl_langinfo(CODESET) of that locale, e.g. "UTF-8" or "ANSI_X3.4-1968".
// Where the locale is not installed, the codeset its name gives
// ("en_US.UTF-8" -> "UTF-8"), or "" when the name gives none.
std::string LocaleCodeset();
