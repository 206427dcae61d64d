-- Key monitor: every key the gridhost module names, lit while it is down
-- and counted at each press, with the wheel, the middle button and the text
-- typed, to see what a terminal, a browser or the Windows console passes
-- on. Every press and release is also written with WriteDebug: run
-- `gridhost 2>debug.log` and read debug.log to see them as a list.
--   Escape twice within two seconds ends it.

LoadFile("../common/ui.lua")
LoadFile("monitor.lua")
