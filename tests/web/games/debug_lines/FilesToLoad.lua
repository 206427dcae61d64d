-- Writes two lines in one text, then 3000 numbered debug lines, and says so.
WriteDebug("first\nsecond")
for i = 1, 3000 do
    WriteDebug("line " .. i)
end
function Update() end
function Draw()
    Clear()
    local text = "written"
    for i = 1, #text do
        DrawSquare(i, 1, text:sub(i, i), Colors.White, Colors.Black)
    end
end
