-- Draws a count of frames, then fails in the tenth Update.
local updates, frames = 0, 0
function Update()
    updates = updates + 1
    if updates == 10 then
        error("boom")
    end
end
function Draw()
    frames = frames + 1
    Clear()
    local text = "frame " .. frames
    for i = 1, #text do
        DrawSquare(i, 1, text:sub(i, i), Colors.White, Colors.Black)
    end
end
