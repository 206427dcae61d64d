-- The block characters of code page 437 side by side and one above the
-- other, white on dark blue: full blocks on rows 1 to 3, then a row each
-- of the upper, lower, left and right halves.
local BLOCKS = {219, 219, 219, 223, 220, 221, 222}
function Update() end
function Draw()
    Clear()
    for y, byte in ipairs(BLOCKS) do
        for x = 1, WIDTH do
            DrawSquare(x, y, string.char(byte), Colors.White, Colors.DarkBlue)
        end
    end
end
