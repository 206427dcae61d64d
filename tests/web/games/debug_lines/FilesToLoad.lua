-- Writes two lines in one text, then 3000 numbered debug lines, and says so.
LoadFile("../shared/text.lua")
WriteDebug("first\nsecond")
for i = 1, 3000 do
    WriteDebug("line " .. i)
end
function Update() end
function Draw()
    Clear()
    local text = "written"
    DrawText(1, 1, text)
end
