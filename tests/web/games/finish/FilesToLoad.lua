-- Ends the run by returning true from the fifth Update.
LoadFile("../shared/text.lua")
local updates = 0
function Update()
    updates = updates + 1
    return updates == 5
end
function Draw()
    Clear()
    local text = "updates " .. updates
    DrawText(1, 1, text)
end
