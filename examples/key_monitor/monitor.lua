-- Each key's name in a table of six columns: grey while up, white on green
-- while down, its presses counted beside it; below, the wheel, the middle
-- button, the time and the text typed.

local gridhost = require("gridhost")
gridhost.UseKeys({"up", "down", "left", "right", "space", "text"})

local QUIT_WINDOW = 2.0  -- seconds in which a second Escape quits
local TEXT_KEPT = 76     -- characters of typed text shown

local NAMES = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q",
    "r", "s", "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", "space", "enter", "escape", "tab", "backspace", "delete", "insert", "home",
    "end", "pageup", "pagedown", "up", "down", "left", "right", "f1", "f2", "f3", "f4",
    "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "shift", "ctrl", "alt",
}
local COLUMN_WIDTH, TABLE_COLUMNS, TABLE_TOP = 13, 6, 3

local presses, wasDown = {}, {}
for _, name in ipairs(NAMES) do presses[name] = 0 end
local text, wheel, lastTurn, middles, middleWas = "", 0, 0, 0, false
local escapeAt = -math.huge

function Update(dt)
    local now = gridhost.GetTime()
    for _, name in ipairs(NAMES) do
        local down = gridhost.IsKeyDown(name)
        if gridhost.IsKeyPressed(name) then
            presses[name] = presses[name] + 1
            WriteDebug(string.format("%7.2f  %s pressed", now, name))
        elseif wasDown[name] and not down then
            WriteDebug(string.format("%7.2f  %s let go", now, name))
        end
        wasDown[name] = down
    end
    local typed = gridhost.GetTypedText()
    if typed ~= "" then
        text = (text .. typed)
        while #text > TEXT_KEPT * 4 do text = text:sub(2) end
        WriteDebug(string.format("%7.2f  typed %q", now, typed))
    end
    local turned = gridhost.GetWheel()
    if turned ~= 0 then
        wheel, lastTurn = wheel + turned, turned
        WriteDebug(string.format("%7.2f  wheel %+d", now, turned))
    end
    local middle = gridhost.IsMiddleMousePressed()
    if middle and not middleWas then middles = middles + 1 end
    if middle ~= middleWas then WriteDebug(string.format("%7.2f  middle %s", now, middle and "down" or "up")) end
    middleWas = middle
    if IsEscapePressed() then
        if now - escapeAt <= QUIT_WINDOW then
            return true
        end
        escapeAt = now
    end
    return false
end

-- The last `count` characters of UTF-8 `s`.
local function Tail(s, count)
    local starts = {}
    for at in s:gmatch("()[^\128-\191]") do starts[#starts + 1] = at end
    if #starts <= count then return s end
    return s:sub(starts[#starts - count + 1])
end

function Draw()
    Clear()
    Ui.Span(1, 1, WIDTH, " ", Colors.Black, Colors.DarkBlue)
    local x = gridhost.DrawText(2, 1, "KEY MONITOR", Colors.Yellow, Colors.DarkBlue)
    gridhost.DrawText(x + 4, 1, "press keys: lit while down, presses counted", Colors.Gray, Colors.DarkBlue)
    for i, name in ipairs(NAMES) do
        local column = (i - 1) % TABLE_COLUMNS
        local row = math.floor((i - 1) / TABLE_COLUMNS)
        local down = gridhost.IsKeyDown(name)
        local label = string.format(" %-9s%2d ", name, presses[name] % 100)
        gridhost.DrawText(1 + column * COLUMN_WIDTH, TABLE_TOP + row, label,
            down and Colors.White or (presses[name] > 0 and Colors.Gray or Colors.Silver),
            down and Colors.DarkGreen or Colors.Black)
    end
    local y = TABLE_TOP + math.ceil(#NAMES / TABLE_COLUMNS) + 1
    gridhost.DrawText(2, y, string.format("wheel %+d (last %+d)   middle button %s, pressed %d   time %.1f s",
        wheel, lastTurn, middleWas and "down" or "up", middles, gridhost.GetTime()), Colors.Yellow, Colors.Black)
    gridhost.DrawText(2, y + 2, "typed:", Colors.White, Colors.Black)
    gridhost.DrawText(2, y + 3, Tail(text, TEXT_KEPT), Colors.Teal, Colors.Black)
    Ui.Span(1, HEIGHT, WIDTH, " ", Colors.Gray, Colors.DarkBlue)
    local hint = "Escape twice quits"
    if gridhost.GetTime() - escapeAt <= QUIT_WINDOW then hint = "Press Escape again to quit" end
    gridhost.DrawText(2, HEIGHT, hint, Colors.Gray, Colors.DarkBlue)
end
