-- Only the boolean true as Update's first result ends the run.
local results = {
    function() return nil end,
    function() return false end,
    function() return 1 end,
    function() return "true" end,
    function() return {} end,
    function() return false, true end,
    function() return true end,
}
local calls = 0

function Update(dt)
    calls = calls + 1
    WriteDebug("update " .. calls .. " " .. dt)
    return results[calls]()
end

function Draw() end
