-- Input monitor: shows the mouse cell, both buttons, the left click and the
-- Enter and Escape keys exactly as the host reports them, to check what a
-- terminal passes on. Every event is also written with WriteDebug: run
-- `gridhost 2>debug.log` and read debug.log to see them as a list.
--   Escape twice within two seconds, or a click on Quit, ends it.

LoadFile("../common/ui.lua")
LoadFile("monitor.lua")
