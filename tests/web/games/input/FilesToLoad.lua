-- Shows what the host functions report, as text on row 1, and counts the
-- presses and clicks they report.
LoadFile("../shared/text.lua")
local enter, escape, clicks = 0, 0, 0
function Update()
    if IsEnterPressed() then enter = enter + 1 end
    if IsEscapePressed() then escape = escape + 1 end
    if IsLeftMouseClicked() then clicks = clicks + 1 end
end
function Draw()
    Clear()
    local x, y = GetCursorPosition()
    local text = string.format("X=%d Y=%d L=%s R=%s enter=%d escape=%d clicks=%d", x, y,
        tostring(IsLeftMousePressed()), tostring(IsRightMousePressed()), enter, escape, clicks)
    DrawText(1, 1, text)
end
