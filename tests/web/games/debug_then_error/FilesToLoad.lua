-- Writes debug lines, the last just before it fails in its third Update,
-- two calls deep: the page keeps the lines, and a site packed with --trace
-- shows the traceback.
LoadFile("../shared/text.lua")
local updates = 0
local function Explode()
    error("boom")
end
local function Step()
    Explode()
end
function Update()
    updates = updates + 1
    WriteDebug("update " .. updates)
    if updates == 3 then
        Step()
    end
end
function Draw()
    Clear()
    DrawText(1, 1, "updates " .. updates)
end
