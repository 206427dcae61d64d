-- The string library's pattern functions as Lua 5.1 defines them, checked
-- broadly, with the bound on the matcher's recursion: the build patches
-- lstrlib.c, and nothing but that bound may change. Run as a start file on
-- every platform; it ends in a box that says how it went.
local failures, checks = {}, 0

local function same(a, b)
  if type(a) ~= type(b) then return false end
  if type(a) ~= "table" then return a == b end
  if #a ~= #b then return false end
  for i = 1, #a do if not same(a[i], b[i]) then return false end end
  return true
end

local function show(v)
  if type(v) == "table" then
    local parts = {}
    for i = 1, #v do parts[i] = show(v[i]) end
    return "{" .. table.concat(parts, ",") .. "}"
  end
  return type(v) == "string" and string.format("%q", v) or tostring(v)
end

local function check(name, got, expected)
  checks = checks + 1
  if not same(got, expected) then
    failures[#failures + 1] = name .. ": " .. show(got) .. " ~= " .. show(expected)
  end
end

local function pack(...) return { n = select("#", ...), ... } end
local function results(f, ...)
  local r = pack(pcall(f, ...))
  local out = {}
  for i = 2, r.n do out[#out + 1] = r[i] == nil and "nil" or r[i] end
  if not r[1] then return { "error", r[2] } end
  return out
end
local function gathered(s, p)
  local out = {}
  for a, b in string.gmatch(s, p) do out[#out + 1] = b and (a .. "|" .. b) or a end
  return out
end

-- find: plain and pattern, init, anchors, positions.
check("find plain", results(string.find, "hello world", "o w", 1, true), { 5, 7 })
check("find pattern", results(string.find, "hello world", "o%s*w"), { 5, 7 })
check("find init", results(string.find, "abcabc", "b", 3), { 5, 5 })
check("find negative init", results(string.find, "abcabc", "b", -2), { 5, 5 })
check("find init past end", results(string.find, "abc", "", 10), { 4, 3 })
check("find empty", results(string.find, "abc", ""), { 1, 0 })
check("find empty at end", results(string.find, "abc", "", 4), { 4, 3 })
check("find anchor", results(string.find, "aab", "^ab"), { "nil" })
check("find anchor hit", results(string.find, "aab", "^aa"), { 1, 2 })
check("find end anchor", results(string.find, "aab", "b$"), { 3, 3 })
check("find $ inside", results(string.find, "a$b", "a$b"), { 1, 3 })
check("find captures", results(string.find, "key = value", "(%w+)%s*=%s*(%w+)"), { 1, 11, "key", "value" })
check("find position capture", results(string.find, "abc", "()b()"), { 2, 2, 2, 3 })
check("find special chars plain", results(string.find, "a.b*c", ".b*", 1, true), { 2, 4 })
check("find nothing", results(string.find, "", "a"), { "nil" })
check("find zero byte", results(string.find, "a\0b", "%z"), { 2, 2 })
check("find zero in pattern", results(string.find, "a\0b", "\0b"), { 2, 3 })

-- match: classes, sets, quantifiers.
check("match %a+", string.match("  hello123", "%a+"), "hello")
check("match %d+", string.match("abc 2024 x", "%d+"), "2024")
check("match %x", string.match("zz0xFFgg", "0x(%x+)"), "FF")
check("match %l %u", { string.match("abcDEF", "(%l+)(%u+)") }, { "abc", "DEF" })
check("match %p", string.match("a,b", "%p"), ",")
check("match %c", string.match("a\tb", "%c"), "\t")
check("match %s %S", { string.match(" x ", "(%s)(%S)") }, { " ", "x" })
check("match %w", string.match("__ab12__", "%w+"), "ab12")
check("match complement", string.match("123abc", "%D+"), "abc")
check("match set", string.match("hello", "[aeiou]+"), "e")
check("match set range", string.match("x-9y", "[0-9]"), "9")
check("match negated set", string.match("aaab", "[^a]"), "b")
check("match set with class", string.match("ab 12", "[%d%s]+"), " 12")
check("match set with ]", string.match("a]b", "[]]"), "]")
check("match set with -", string.match("a-b", "[a%-]+"), "a-")
check("match set caret literal", string.match("a^b", "[b^]+"), "^b")
check("match dot", string.match("abc", "a.c"), "abc")
check("match star greedy", string.match("<a><b>", "<.*>"), "<a><b>")
check("match minus lazy", string.match("<a><b>", "<.->"), "<a>")
check("match plus", string.match("aaab", "a+"), "aaa")
check("match question", { string.match("ac", "(ab?)(c)") }, { "a", "c" })
check("match question none", string.match("xyz", "^x?y"), "xy")
check("match empty star", string.match("b", "a*"), "")
check("match init", string.match("abc", ".", 2), "b")
check("match negative init", string.match("abc", ".", -1), "c")
check("match no match", string.match("abc", "d"), nil)
check("match nested captures", { string.match("abcd", "((a)(b))(c)") }, { "ab", "a", "b", "c" })
check("match back reference", string.match("say 'hi' there", "(['\"])(.-)%1"), "'")
check("match back reference text", select(2, string.match("x \"q\" y", "(['\"])(.-)%1")), "q")
check("match balance", string.match("f(a(b)c) d", "%b()"), "(a(b)c)")
check("match balance unclosed", string.match("f(a(b c", "%b()"), "(b c" and nil)
check("match frontier", string.match("THE (quick) fox", "%f[%a]%a+%f[%A]"), "THE")
check("match frontier words", gathered("the quick brown", "%f[%w]%w+"), { "the", "quick", "brown" })
check("match escaped magic", string.match("1+1=2", "%d%+%d"), "1+1")
check("match long", #string.match(string.rep("ab", 5000) .. "c", "(ab)*c" and "[ab]*c"), 10001)
check("match star on long", #string.match(string.rep("a", 100000), "a*"), 100000)
check("match lazy on long", #string.match(string.rep("a", 100000) .. "b", "a-b"), 100001)
check("match anchored", string.match("abc", "^(a)"), "a")

-- gmatch: iteration, captures, anchors are plain there.
check("gmatch words", gathered("one two  three", "%a+"), { "one", "two", "three" })
check("gmatch pairs", gathered("a=1, b=2", "(%w+)=(%w+)"), { "a|1", "b|2" })
check("gmatch empty", gathered("abc", ""), { "", "", "", "" })
check("gmatch positions", gathered("aXa", "()a"), { 1, 3 })
check("gmatch caret literal", gathered("a^b^", "%^"), { "^", "^" })

-- gsub: strings, %0-%9, tables, functions, limits, counts.
check("gsub plain", { string.gsub("hello world", "o", "0") }, { "hell0 w0rld", 2 })
check("gsub limit", { string.gsub("aaaa", "a", "b", 2) }, { "bbaa", 2 })
check("gsub limit zero", { string.gsub("aaaa", "a", "b", 0) }, { "aaaa", 0 })
check("gsub captures", { string.gsub("hello world", "(%w+) (%w+)", "%2 %1") }, { "world hello", 1 })
check("gsub whole match", { string.gsub("abc", "%w", "%0%0") }, { "aabbcc", 3 })
check("gsub percent", { string.gsub("50", "%d+", "%0%%") }, { "50%", 1 })
check("gsub table", { string.gsub("$a $b $c", "%$(%w+)", { a = "1", b = 2 }) }, { "1 2 $c", 3 })
check("gsub function", { string.gsub("1 2 3", "%d", function(d) return d * 2 end) }, { "2 4 6", 3 })
check("gsub function nil keeps", { string.gsub("a b", "%a", function(c) if c == "a" then return "A" end end) }, { "A b", 2 })
check("gsub function false keeps", { string.gsub("ab", "%a", function() return false end) }, { "ab", 2 })
check("gsub empty pattern", { string.gsub("abc", "", "-") }, { "-a-b-c-", 4 })
check("gsub anchored", { string.gsub("aaa", "^a", "b") }, { "baa", 1 })
check("gsub trim", (string.gsub("  trim me  ", "^%s*(.-)%s*$", "%1")), "trim me")
check("gsub position capture", { string.gsub("abc", "()", "%1") }, { "1a2b3c4", 4 })
check("gsub bad replacement", results(string.gsub, "a", "a", "%2"), { "error", "invalid capture index" })
check("gsub bad repl type", results(string.gsub, "a", "a", true), { "error", "bad argument #3 to '?' (string/function/table expected)" })
check("gsub long", select(2, string.gsub(string.rep("ab", 50000), "b", "c")), 50000)

-- Errors of malformed patterns keep their messages.
check("malformed %", results(string.find, "a", "%"), { "error", "malformed pattern (ends with '%')" })
check("malformed [", results(string.find, "a", "[a"), { "error", "malformed pattern (missing ']')" })
check("unbalanced %b", results(string.find, "a", "%b"), { "error", "unbalanced pattern" })
check("unfinished capture", results(string.find, "a", "(a"), { "error", "unfinished capture" })
check("invalid capture close", results(string.match, "a", "a)"), { "error", "invalid pattern capture" })
check("invalid back reference", results(string.find, "a", "%1"), { "error", "invalid capture index" })
check("too many captures", results(string.find, string.rep("a", 40), string.rep("(a)", 33)), { "error", "too many captures" })
check("32 captures", select("#", string.match(string.rep("a", 32), string.rep("(a)", 32))), 32)

-- The other functions of the library.
check("rep", string.rep("ab", 3), "ababab")
check("rep zero", string.rep("ab", 0), "")
check("sub", { ("hello"):sub(2, 4), ("hello"):sub(-3), ("hello"):sub(4, 2), ("hello"):sub(0) }, { "ell", "llo", "", "hello" })
check("byte char", { string.byte("ABC", 1, -1) }, { 65, 66, 67 })
check("char", string.char(72, 105), "Hi")
check("upper lower", { string.upper("aBc"), string.lower("AbC") }, { "ABC", "abc" })
check("len reverse", { string.len("a\0b"), string.reverse("abc") }, { 3, "cba" })
check("format", string.format("%5.2f|%-3s|%x|%q", 3.14159, "a", 255, "a\nb"), " 3.14|a  |ff|\"a\\\nb\"")
check("methods", ("x"):rep(2), "xx")

-- The bound: deep recursion is an error now, not a crash; within the
-- bound everything matches as before.
check("the issue's pattern", results(string.find, string.rep("a", 3e5), string.rep("a?", 3e5) .. "b"),
      { "error", "pattern too complex" })
check("deep match", results(string.match, string.rep("a", 1000), string.rep("a?", 1000)),
      { "error", "pattern too complex" })
check("deep gsub", results(string.gsub, string.rep("a", 500), string.rep("(a?)", 30) .. string.rep("a?", 500), ""),
      { "error", "pattern too complex" })
-- Raised from the iterator, the message has the loop's position in front.
local deep = results(function() for _ in string.gmatch(string.rep("a", 500), string.rep("a?", 500)) do end end)
check("deep gmatch", { deep[1], (string.match(tostring(deep[2]), "pattern too complex$")) },
      { "error", "pattern too complex" })
check("within the bound", results(string.find, string.rep("a", 150), string.rep("a?", 150) .. "$"), { 1, 150 })
check("within the bound, then more", results(string.find, string.rep("a", 150) .. "b", string.rep("a?", 150) .. "b"), { 1, 151 })
check("the bound resets per call", results(string.find, string.rep("a", 150), string.rep("a?", 150)), { 1, 150 })
local n = 0
for _ in string.gmatch(string.rep("ab", 300), string.rep("[ab]?", 100)) do n = n + 1 end
check("the bound resets per gmatch step", n, 7)

if #failures == 0 then
  error("string library: all " .. checks .. " checks passed", 0)
end
error("string library: " .. #failures .. " of " .. checks .. " checks failed: " .. failures[1], 0)
