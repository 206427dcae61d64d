-- Minesweeper.
--   left click    open a cell (on a number with all its flags set: open
--                 the cells around it)
--   right button  put a flag on a cell or take it off
--   Enter         new game
--   Escape        quit
-- The top line chooses the size of the field.

LoadFile("../common/ui.lua")
LoadFile("field.lua")
LoadFile("game.lua")
