-- The soak's load: every update allocates and drops tables and loads a
-- file; every draw repaints one moving cell; every 900th draw (about every
-- 30 s) paints ten million cells first. Escape ends the run. Each second it
-- reports its counts and Lua's memory on the debug output.
local updates, draws, heavy = 0, 0, 0
LoadFile('piece.lua')

function Update()
  updates = updates + 1
  local t = {}
  for i = 1, 200 do t[i] = {i, tostring(i), {x = i}} end
  t.self = t
  LoadFile('piece.lua')
  if updates % 50 == 0 then
    WriteDebug(string.format('updates=%d draws=%d heavy=%d lua_kb=%.1f',
                             updates, draws, heavy, collectgarbage('count')))
  end
  return IsEscapePressed()
end

function Draw()
  draws = draws + 1
  if draws % 900 == 0 then
    heavy = heavy + 1
    for i = 1, 1e7 do DrawSquare(1 + i % 80, 1 + i % 25, '#', i % 16, 0) end
  end
  Clear()
  DrawSquare(1 + draws % 80, 1 + math.floor(draws / 80) % 25, '@', Colors.White, Colors.DarkBlue)
  DrawSquare(1, 25, tostring(PieceStep(0) % 10), Colors.Yellow, Colors.Black)
end
