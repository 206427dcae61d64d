-- Every byte as a character, the sixteen colours and the two further
-- attributes the console shows; drawn once by the start file, then by Draw.
local function Paint()
    Clear()
    for byte = 0, 255 do
        DrawSquare(byte % 80 + 1, math.floor(byte / 80) + 1, string.char(byte), Colors.Gray, Colors.Black)
    end
    for index = 0, 15 do
        DrawSquare(index + 1, 6, "#", 15 - index, index)
    end
    DrawSquare(1, 7, "R", Colors.White, Colors.DarkBlue + 1024)   -- reverse video
    DrawSquare(2, 7, "U", Colors.Yellow, Colors.Black + 2048)     -- underscore
end
function Update() end
function Draw() Paint() end
