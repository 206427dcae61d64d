LoadFile("inner.lua")
