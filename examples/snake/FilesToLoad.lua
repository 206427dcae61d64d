-- Snake, played with the keyboard (the gridhost module).
--   arrows or W A S D   steer
--   Space               pause
--   Enter               play, and play again
--   Escape              end the game; on the title, quit
-- A score among the best five asks for a name, typed on the keyboard and
-- kept with the others in highscores.txt beside the game. On a phone the
-- page shows the arrows and Space as buttons, and one for its keyboard.

LoadFile("../common/ui.lua")
LoadFile("scores.lua")
LoadFile("game.lua")
