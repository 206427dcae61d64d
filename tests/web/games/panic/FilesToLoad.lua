-- Every missing global raises an error, and Update is missing: looking it
-- up happens outside any protected call.
function Draw() end
setmetatable(_G, { __index = function(_, name) error("no global " .. name, 0) end })
