-- Every frame fills the whole grid with one letter in one colour, the
-- letter and colour changing from frame to frame: a picture that mixes two
-- letters is half of one frame and half of another.
local frames = 0
function Update() end
function Draw()
    frames = frames + 1
    local letter = string.char(65 + frames % 26)
    local colour = frames % 15 + 1
    for y = 1, HEIGHT do
        for x = 1, WIDTH do
            DrawSquare(x, y, letter, colour, 0)
        end
    end
end
