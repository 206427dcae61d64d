function Update() end
function Draw() WriteDebug("draw") end
x = = 1
