-- A global table that refuses missing names: looking up the missing Update
-- raises outside every protected call.
function Draw()
    WriteDebug("draw")
end

setmetatable(_G, { __index = function(_, name)
    error("undefined global " .. name, 0)
end })
