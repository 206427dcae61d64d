-- The keys probe that every platform's tests play: what the gridhost
-- module reports, on the first rows and (whenever it changes) as a debug
-- line. F10 ends the run.
--   row 1: presses of the arrows, Space and A, counted
--   row 2: the keys down as of the latest reading
--   row 3: the text typed, the last 60 characters of it
--   row 4: the wheel's notches, added up, and presses of the middle button
local gridhost = require("gridhost")
gridhost.UseKeys{"up", "down", "left", "right", "space", "a", "text"}

local NAMES = {
    "enter", "escape", "space", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4",
    "5", "6", "7", "8", "9", "tab", "backspace", "delete", "insert", "home", "end", "pageup",
    "pagedown", "up", "down", "left", "right", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8",
    "f9", "f10", "f11", "f12", "shift", "ctrl", "alt",
}
local COUNTED = {"up", "down", "left", "right", "space", "a"}
local presses = {}
for _, name in ipairs(NAMES) do presses[name] = 0 end
local text, wheel, middles, middleBefore = "", 0, 0, false
local rows, shown = {}, nil

function Update()
    for _, name in ipairs(NAMES) do
        if gridhost.IsKeyPressed(name) then presses[name] = presses[name] + 1 end
    end
    text = (text .. gridhost.GetTypedText()):sub(-60)
    wheel = wheel + gridhost.GetWheel()
    local middle = gridhost.IsMiddleMousePressed()
    if middle and not middleBefore then middles = middles + 1 end
    middleBefore = middle
    local counts, held = {}, {}
    for _, name in ipairs(COUNTED) do counts[#counts + 1] = name .. "=" .. presses[name] end
    for _, name in ipairs(NAMES) do
        if gridhost.IsKeyDown(name) then held[#held + 1] = name end
    end
    rows = {
        table.concat(counts, " "),
        "held=" .. table.concat(held, ","),
        "text=[" .. text .. "]",
        string.format("wheel=%d middle=%d", wheel, middles),
    }
    local line = table.concat(rows, " | ")
    if line ~= shown then
        WriteDebug(line)
        shown = line
    end
    return presses.f10 > 0
end

function Draw()
    Clear()
    for y, row in ipairs(rows) do
        gridhost.DrawText(1, y, row, Colors.White, Colors.Black)
    end
end
