function Update() error(42, 0) end
function Draw() end
