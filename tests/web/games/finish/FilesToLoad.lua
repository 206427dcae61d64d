-- Ends the run by returning true from the fifth Update.
local updates = 0
function Update()
    updates = updates + 1
    return updates == 5
end
function Draw()
    Clear()
    local text = "updates " .. updates
    for i = 1, #text do
        DrawSquare(i, 1, text:sub(i, i), Colors.White, Colors.Black)
    end
end
