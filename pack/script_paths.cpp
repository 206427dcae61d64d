/*
 * Finds file names in two passes: Tokens cuts the Lua text into a flat list of names, strings and
 * single signs, each with the line it starts on, and NamedPaths walks that list for a known call
 * name with a string where its argument belongs. No grammar is parsed, so a match rests on token
 * positions alone: `io.open("a", "w")` is a name, Open, String, Comma, String, Close. Matcher
 * wraps the list and checks an index against its end, so the walk may ask about places past the
 * last token.
 */
#include "pack/script_paths.h"

#include <cctype>
#include <cstring>

namespace {

struct Token {
    enum class Kind { Name, String, Open, Comma, Close, Other };
    Kind kind;
    std::string text;   // a name, or a string's value
    bool plain = true;  // a string without escapes, and no long one
    int line;
};

bool NameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool NamePart(char c) {
    return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The level of a long bracket opening at `at` ("[[" 0, "[==[" 2), or -1.
int LongBracket(const std::string& text, std::size_t at) {
    if (at >= text.size() || text[at] != '[') {
        return -1;
    }
    std::size_t end = at + 1;
    while (end < text.size() && text[end] == '=') {
        ++end;
    }
    // The '=' signs lie between the two brackets: for "[==[" at 0, `end` stops at 3 and 3 - 0 - 1
    // gives 2. A single '[', as in `t[1]`, gives -1.
    return end < text.size() && text[end] == '[' ? static_cast<int>(end - at - 1) : -1;
}

// Where the long bracket of `level` that opens at `at` has ended.
std::size_t LongEnd(const std::string& text, std::size_t at, int level) {
    const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
    // The opening bracket holds no ']', so the search may start on it. A bracket that is never
    // closed runs to the end of the text.
    const std::size_t end = text.find(close, at);
    return end == std::string::npos ? text.size() : end + close.size();
}

int LinesIn(const std::string& text, std::size_t from, std::size_t to) {
    int lines = 0;
    for (std::size_t i = from; i < to; ++i) {
        lines += text[i] == '\n' ? 1 : 0;
    }
    return lines;
}

std::vector<Token> Tokens(const std::string& text) {
    std::vector<Token> tokens;
    int line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        // Tested first, or the two '-' would become tokens and the comment's words would be read
        // as code. A line comment ends before its '\n', which the white space branch then counts.
        if (text.compare(at, 2, "--") == 0) {
            const int level = LongBracket(text, at + 2);
            std::size_t end = level >= 0 ? LongEnd(text, at + 2, level) : text.find('\n', at);
            end = end == std::string::npos ? text.size() : end;
            line += LinesIn(text, at, end);
            at = end;
        } else if (c == '"' || c == '\'') {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string.
                end += text[end] == '\\' ? 2 : 1;
            }
            // A backslash as the text's last character steps past the end: in `"a\` (3 characters)
            // `end` goes 1, 2, 4 and is brought back to 3.
            end = end > text.size() ? text.size() : end;
            const std::string value = text.substr(at + 1, end - at - 1);
            tokens.push_back({Token::Kind::String, value, value.find('\\') == std::string::npos, line});
            line += LinesIn(text, at + 1, end);
            at = end + 1;
        } else if (LongBracket(text, at) >= 0) {
            const std::size_t end = LongEnd(text, at, LongBracket(text, at));
            // Kept as a token so that the arguments after it hold their places, but marked not
            // plain, so Add reports no path for it.
            tokens.push_back({Token::Kind::String, "", false, line});
            line += LinesIn(text, at, end);
            at = end;
        } else if (NameStart(c)) {
            std::size_t end = at;
            // A dot belongs to the name only when another name starts right after it: `io.open` is
            // one token, while `a..b` gives `a`, two dots and `b`.
            while (end < text.size() &&
                   (NamePart(text[end]) || (text[end] == '.' && end + 1 < text.size() && NameStart(text[end + 1])))) {
                ++end;
            }
            tokens.push_back({Token::Kind::Name, text.substr(at, end - at), true, line});
            at = end;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            line += c == '\n' ? 1 : 0;
            ++at;
        } else {
            const Token::Kind kind = c == '(' ? Token::Kind::Open
                                     : c == ',' ? Token::Kind::Comma
                                     : c == ')' ? Token::Kind::Close
                                                : Token::Kind::Other;
            tokens.push_back({kind, std::string(1, c), true, line});
            ++at;
        }
    }
    return tokens;
}

// `name` is `wanted`, or ends in "." and `wanted` (a table's field).
bool Calls(const Token& name, const char* wanted) {
    if (name.kind != Token::Kind::Name) {
        return false;
    }
    const std::size_t length = std::strlen(wanted);
    // With "io.lines" wanted (8 long), "my.io.lines" (11 long) matches, as its character 11 - 8 -
    // 1 = 2 is '.'; "myio.lines" has a 'y' there and does not. The test of the sizes comes first,
    // for the subtraction would wrap on a shorter name.
    return name.text == wanted || (name.text.size() > length && name.text.compare(name.text.size() - length, length, wanted) == 0 &&
                                   name.text[name.text.size() - length - 1] == '.');
}

bool CallsAny(const Token& name, std::initializer_list<const char*> wanted) {
    for (const char* one : wanted) {
        if (Calls(name, one)) {
            return true;
        }
    }
    return false;
}

class Matcher {
public:
    explicit Matcher(const std::vector<Token>& tokens) : tokens(tokens) {}

    bool Is(std::size_t at, Token::Kind kind) const { return at < tokens.size() && tokens[at].kind == kind; }
    // A string at `at`, with its value when plain.
    bool StringAt(std::size_t at) const { return Is(at, Token::Kind::String); }

    // Drops silently what is no usable path: a place without a string, a long or escaped string,
    // an empty one. The callers can therefore pass a position without checking it. `line` is that
    // of the call's name, even when the string stands on a later line.
    void Add(std::size_t at, int line, bool written, std::vector<NamedPath>& found) const {
        if (StringAt(at) && tokens[at].plain && !tokens[at].text.empty()) {
            found.push_back({tokens[at].text, line, written});
        }
    }

    // A reference, so the list must outlive the Matcher; NamedPaths holds both as locals, the list
    // first.
    const std::vector<Token>& tokens;
};

}  // namespace

std::vector<NamedPath> NamedPaths(const std::string& script) {
    const std::vector<Token> tokens = Tokens(script);
    const Matcher match(tokens);
    std::vector<NamedPath> found;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& name = tokens[i];
        if (name.kind != Token::Kind::Name) {
            continue;
        }
        // Lua lets a lone string argument go without parentheses: the string is at i + 1 in
        // `dofile "a.lua"` and at i + 2 in `dofile("a.lua")`.
        const bool open = match.Is(i + 1, Token::Kind::Open);
        // The argument of a call with or without its parenthesis.
        const std::size_t argument = i + (open ? 2 : 1);
        if (CallsAny(name, {"LoadFile", "dofile", "loadfile", "io.lines", "io.input"})) {
            match.Add(argument, name.line, false, found);
        } else if (CallsAny(name, {"io.output", "os.remove"})) {
            match.Add(argument, name.line, true, found);
        } else if (Calls(name, "io.open") && open && match.StringAt(i + 2)) {
            // Counts as reading when the mode is left out or is no plain string. "rb" reads; "r+"
            // counts as written for its '+'.
            bool written = false;
            if (match.Is(i + 3, Token::Kind::Comma) && match.StringAt(i + 4) && tokens[i + 4].plain) {
                written = tokens[i + 4].text.find_first_of("wa+") != std::string::npos;
            }
            match.Add(i + 2, name.line, written, found);
        } else if (Calls(name, "os.rename") && open) {
            // The first name: a string, or anything up to the comma with no
            // call or parenthesis in it.
            std::size_t comma = i + 2;
            while (comma < tokens.size() && !match.Is(comma, Token::Kind::Comma)) {
                if (match.Is(comma, Token::Kind::Open) || match.Is(comma, Token::Kind::Close)) {
                    // The step below makes this size + 1, which ends the loop and fails the test
                    // after it: `os.rename(f(x), "b")` is given up at the parenthesis after `f`,
                    // and neither name is reported.
                    comma = tokens.size();
                }
                ++comma;
            }
            if (comma < tokens.size()) {
                // Just one token stands before the comma, so it is the whole first argument. In
                // `os.rename(dir .. "a", "b")` the comma comes later, and "b" alone is reported.
                if (comma == i + 3) {
                    match.Add(i + 2, name.line, true, found);
                }
                match.Add(comma + 1, name.line, true, found);
            }
        }
    }
    return found;
}
