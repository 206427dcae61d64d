-- Where require looks, as a script reads it.
WriteDebug("path " .. package.path)
WriteDebug("cpath " .. package.cpath)
for _, name in ipairs({ "near", "probe", "pkg.sub", "plain" }) do
    WriteDebug(name .. ": " .. require(name))
end
-- A library that exists but lacks the function, and one that does not:
-- libraries are loaded, not refused.
WriteDebug("loadlib " .. select(3, package.loadlib("kernel32.dll", "luaopen_none")) ..
    " " .. select(3, package.loadlib("absent.dll", "luaopen_absent")))
local ok, message = pcall(require, "absent")
WriteDebug(message)

function Update() return true end
function Draw() end
