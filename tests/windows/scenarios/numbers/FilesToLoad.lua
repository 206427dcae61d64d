-- The number configuration and the compatibility options, as scripts see
-- them; the driver compares every line with expected.txt.
local function Show(label, ...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[i] = tostring((select(i, ...)))
    end
    WriteDebug(label .. " " .. table.concat(parts, " "))
end

Show("nan inf -inf", 0 / 0, -(0 / 0), 1 / 0, -1 / 0)
Show("%.14g", 1 / 3, 0.1, 1e15, 2 ^ 53, 2 ^ 63, 1e300 * 1e10, 1.23456e-298, -0.0, 100, -7.5)
Show("tonumber", tonumber("0x10"), tonumber("  12  "), tonumber("1e1"), "10" + 1, tonumber("1e"), tonumber("0x"))
Show("tonumber inf nan", tonumber("inf"), tonumber("nan"))
Show("half to even", string.byte("abcde", 2.5), string.byte("abcde", 3.5), ("abcdef"):sub(-1.5),
    #("x"):rep(1.6), #("x"):rep(0.5), #("x"):rep(1.4))
Show("nan and out of range", ("abc"):sub(0 / 0), ("abc"):sub(4294967298), ("abc"):sub(-4294967298))
Show("format", string.format("%d %d %i %c", 3.7, -3.7, 2.5, 65.9))
Show("format floats", string.format("%5.2f|%g|%e|%.3g", 2.345, 1e20, 12345.678, 0 / 0))
Show("format %d of 2^31", string.format("%d", 2 ^ 31))
Show("compat", math.mod, type(math.fmod), loadlib, type(package.loadlib),
    (function(...) return arg end)(1, 2))
Show("gfind", pcall(string.gfind, "a", "a"))
Show("setn", pcall(table.setn, {}, 1))
Show("long string", loadstring("return [[a[[b]]")())
Show("integer division", 7 % 3, -7 % 3, 7 % -3, 2 ^ 0.5)
-- Script files are read in text mode: Ctrl-Z ends them on Windows.
LoadFile("ctrl_z.lua")

function Update() return true end
function Draw() end
