-- Draws a count of frames, then fails in the tenth Update.
LoadFile("../shared/text.lua")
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
    DrawText(1, 1, text)
end
