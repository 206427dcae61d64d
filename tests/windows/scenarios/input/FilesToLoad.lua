-- Writes the input state whenever it changes; Escape ends the run.
local last

local function Flag(on, letter)
    return on and letter or "-"
end

function Update()
    local x, y = GetCursorPosition()
    local line = string.format("%d %d %s%s%s%s%s", x, y,
        Flag(IsLeftMousePressed(), "L"), Flag(IsRightMousePressed(), "R"),
        Flag(IsLeftMouseClicked(), "C"), Flag(IsEnterPressed(), "E"),
        Flag(IsEscapePressed(), "S"))
    if line ~= last then
        WriteDebug(line)
        last = line
    end
    return IsEscapePressed()
end

function Draw() end
