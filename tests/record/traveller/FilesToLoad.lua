-- The game that recordings made on each platform keep, for the others to
-- play back (tests/record/recordings): everything in it comes from outside
-- its files or from the player, and would differ if a replay got it wrong.
LoadFile("traveller.lua")
