-- Checks what scripts observe of the Lua build in the browser and reports
-- each result as a debug line, then "configuration: N failed" on row 1.
LoadFile("../shared/text.lua")
LoadFile("../shared/helper.lua")
local failed = 0
local function Check(name, ok, detail)
    if not ok then failed = failed + 1 end
    WriteDebug((ok and "ok " or "FAIL ") .. name .. (ok and "" or (": " .. tostring(detail))))
end

local loaded, message, where = package.loadlib("./missing.so", "luaopen_missing")
Check("loadlib returns its error", loaded == nil and type(message) == "string" and where ~= nil, message)
Check("! is the game's folder", package.path:find("/game/configuration/lua/?.lua", 1, true) ~= nil, package.path)
Check("no ! is left", package.path:find("!", 1, true) == nil and package.cpath:find("!", 1, true) == nil,
      package.path .. " " .. package.cpath)
local found, module = pcall(require, "module_beside")
Check("require finds a module beside the program", found and module.name == "module_beside", module)
Check("a shared file outside the folder", SharedHelperLoaded == true)
Check("no math.mod", math.mod == nil)
local renamed, gfindError = pcall(string.gfind, "a", "a")
Check("string.gfind renamed", not renamed and tostring(gfindError):find("renamed", 1, true) ~= nil, gfindError)
Check("halfway to even", #string.rep("a", 2.5) == 2 and #string.rep("a", 3.5) == 4)
Check("number format", tostring(1 / 3) == "0.33333333333333")
Check("io.open of a missing file fails softly", io.open("no such file") == nil)
Check("os.time works", type(os.time()) == "number")

local summary = "configuration: " .. failed .. " failed"
WriteDebug(summary)
function Update() end
function Draw()
    Clear()
    DrawText(1, 1, summary)
end
