#include "platform/terminal/session/locale_codeset.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace {

// The locale's name as setlocale(LC_CTYPE, "") would take it.
const char* LocaleName() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* variable : names) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return "";
}

}  // namespace

std::string LocaleCodeset() {
    locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (named != static_cast<locale_t>(0)) {
        std::string codeset = nl_langinfo_l(CODESET, named);
        freelocale(named);
        return codeset;
    }
    // A locale named but not installed (common where LANG is passed on to
    // a machine that lacks it) still says what the terminal was set up for.
    const std::string name = LocaleName();
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return "";
    }
    return name.substr(dot + 1, name.find('@', dot) - dot - 1);
}
