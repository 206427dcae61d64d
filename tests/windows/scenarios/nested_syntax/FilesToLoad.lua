LoadFile("outer.lua")
