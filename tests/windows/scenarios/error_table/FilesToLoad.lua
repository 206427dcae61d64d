function Update() error({}) end
function Draw() end
