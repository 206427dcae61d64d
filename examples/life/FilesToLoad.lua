-- Conway's Game of Life.
--   left button   paint live cells (hold and drag)
--   right button  erase cells
--   Enter         run or pause
--   Escape        quit
-- The buttons on the top line are clicked with the left button.
--
-- gridhost runs this file from the current directory, so start it from this
-- folder: the files below are loaded relative to it.

LoadFile("../common/ui.lua")
LoadFile("board.lua")
LoadFile("patterns.lua")
LoadFile("game.lua")
