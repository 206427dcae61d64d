local gridhost = require("gridhost")
math.randomseed(os.time())
local map = {}
for line in io.lines("map.txt") do map[#map + 1] = line end
local walkers, marks, running, steps, clock = {}, {}, true, 0, os.clock()
for i = 1, 30 do
  walkers[i] = {x = math.random(1, WIDTH), y = math.random(3, HEIGHT), c = math.random(9, 15)}
end
local started = os.time()
-- What the gridhost module gives: the arrows move the @, typed text, the
-- wheel's notches, the middle button's presses and the clock.
local player, typed, wheel, middles, middleWas, readAt = {x = 40, y = 14}, "", 0, 0, false, 0
local MOVES = {left = {-1, 0}, right = {1, 0}, up = {0, -1}, down = {0, 1}}

function Update(dt)
  steps = steps + 1
  if IsEscapePressed() or steps >= 900 then return true end
  if IsEnterPressed() then running = not running end
  if IsLeftMouseClicked() then
    local x, y = GetCursorPosition()
    marks[#marks + 1] = {x = x, y = y, r = math.random()}
  end
  if running then
    for _, w in ipairs(walkers) do
      w.x = math.max(1, math.min(WIDTH, w.x + math.random(-1, 1)))
      w.y = math.max(3, math.min(HEIGHT, w.y + math.random(-1, 1)))
    end
  end
  for name, move in pairs(MOVES) do
    if gridhost.IsKeyPressed(name) then
      player.x = math.max(1, math.min(WIDTH, player.x + move[1]))
      player.y = math.max(3, math.min(HEIGHT - 1, player.y + move[2]))
    end
  end
  local middle = gridhost.IsMiddleMousePressed()
  middles = middles + ((middle and not middleWas) and 1 or 0)
  typed, wheel, middleWas = (typed .. gridhost.GetTypedText()):sub(-16), wheel + gridhost.GetWheel(), middle
  readAt, clock = gridhost.GetTime(), os.clock()
end

local function Text(x, y, s, fg, bg)
  for i = 1, #s do DrawSquare(x + i - 1, y, s:sub(i, i), fg, bg) end
end

function Draw()
  Clear()
  Text(1, 1, string.format("%s  %s  up %ds  step %d  marks %d  %s", map[1], os.date("%Y-%m-%d %H:%M:%S"),
    os.time() - started, steps, #marks, clock > 0 and "clock" or "-"), Colors.White, Colors.DarkBlue)
  Text(1, 2, map[2], Colors.Gray, Colors.Black)
  for _, w in ipairs(walkers) do DrawSquare(w.x, w.y, "\2", w.c, Colors.Black) end
  for _, m in ipairs(marks) do
    DrawSquare(m.x, m.y, m.r < 0.5 and "\219" or "\177", Colors.Yellow, Colors.DarkRed)
  end
  DrawSquare(player.x, player.y, "@", Colors.White, Colors.DarkGreen)
  -- Every digit of the clock as read: a replay must give back each reading.
  gridhost.DrawText(1, HEIGHT, string.format("typed [%s]  wheel %d  middle %d  read %.9f  now %.9f",
    typed, wheel, middles, readAt, gridhost.GetTime()), Colors.Teal, Colors.Black)
end
