-- Counts the calls of Update and Draw and shows the counts on row 1; Enter
-- turns the cell at the right end of row 2 on and off.
local updates, draws, marker = 0, 0, false
function Update()
    updates = updates + 1
    if IsEnterPressed() then marker = not marker end
end
function Draw()
    draws = draws + 1
    Clear()
    local text = "updates " .. updates .. " draws " .. draws
    for i = 1, #text do
        DrawSquare(i, 1, text:sub(i, i), Colors.White, Colors.Black)
    end
    if marker then DrawSquare(80, 2, "#", Colors.Yellow, Colors.Black) end
end
