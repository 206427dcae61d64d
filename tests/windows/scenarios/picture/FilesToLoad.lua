-- A fixed picture, painted at every frame: every colour pair of the first
-- two rows, code page 437 bytes, and the cases of DrawSquare's arguments.
function Update() end

function Draw()
    Clear()
    for i = 0, 15 do
        DrawSquare(i + 1, 1, string.char(65 + i), i, 15 - i)
        DrawSquare(i + 1, 2, "#", 15, i)
    end
    local bytes = { 219, 176, 177, 178, 196, 179, 128, 255 }
    for i, byte in ipairs(bytes) do
        DrawSquare(i, 3, string.char(byte), Colors.Yellow, Colors.DarkBlue)
    end
    DrawSquare(1, 4, "", 7, 0)          -- code 0
    DrawSquare(2, 4, 12, 7, 0)          -- the first character of "12"
    DrawSquare(3, 4, "x", 16, 0)        -- foreground 0 on background 1
    DrawSquare(4, 4, "r", 0, 0x400)     -- attribute 0x4000
    DrawSquare(2.5, 5, "a", 7, 0)       -- column 2
    DrawSquare(3.5, 5, "b", 7, 0)       -- column 4
    DrawSquare("6", 5, "c", 7, 0)       -- column 6
    DrawSquare(0, 1, "!", 15, 15)       -- off the grid: ignored
    DrawSquare(81, 1, "!", 15, 15)
    DrawSquare(1, 26, "!", 15, 15)
    DrawSquare(80, 25, "#", 0, 15)
end
