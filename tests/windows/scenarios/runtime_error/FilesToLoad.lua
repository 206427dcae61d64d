LoadFile("broken.lua")

function Draw()
    WriteDebug("draw")
end
