-- Saves through a name held in a variable ("w", then "r+" and "a"), writes
-- through io.output, removes a file it found and renames one it wrote, and
-- reads each back (io.open, io.lines, dofile), on show with the library's
-- words for the files then gone: a replay that read the game's folder
-- instead of its own writes, or worded a failure otherwise, draws
-- something else.
-- It ends itself after FRAMES updates (5 unless set before).
-- Shared by the POSIX and the Windows tests of replays.
FRAMES = FRAMES or 5
local name = "sa" .. "ves.txt"
local function Read(path)
  local file = io.open(path, "r")
  if not file then return "none" end
  local text = file:read("*a")
  file:close()
  return (text:gsub("\n", "/"))
end
local start = Read(name)
local runs = tonumber(start:match("^(%d+)")) or 0
local file = io.open(name, "w")
file:write(runs + 1, "\n")
file:close()
local frames = 0
function Update()
  frames = frames + 1
  local log = io.open("log.txt", "a")
  log:write(frames, ";")
  log:close()
  local save = io.open(name, "r+")
  save:seek("end")
  save:write("x")
  save:close()
  if frames == 2 then
    io.output("state.lua")
    io.write("return ", frames * 7)
    io.close()
    io.output(io.stdout)
    os.remove("old.txt")
  end
  if frames == 3 then os.rename("log.txt", "moved.txt") end
  if frames == 4 then
    -- The library's own words for what is not there, as the run met them.
    words = {select(2, io.open("old.txt")), select(2, io.open("nowhere/x.txt", "w")),
      select(2, io.open("log.txt", "r+")), select(2, os.remove("old.txt")), select(2, os.rename("log.txt", "x")),
      select(2, pcall(dofile, "old.txt")), select(2, pcall(io.lines, "log.txt"))}
  end
  return frames >= FRAMES
end
function Draw()
  Clear()
  local ok, state = pcall(dofile, "state.lua")
  local lines = 0
  if Read("moved.txt") ~= "none" then for _ in io.lines("moved.txt") do lines = lines + 1 end end
  local text = string.format("%s|%s|%s|%s|%s|%d|start %s", Read(name), Read("log.txt"), Read("moved.txt"),
    Read("old.txt"), tostring(state), lines, start)
  for i = 1, math.min(#text, WIDTH) do DrawSquare(i, 1, text:sub(i, i), Colors.White, Colors.Black) end
  for row, said in ipairs(words or {}) do
    for i = 1, math.min(#said, WIDTH) do DrawSquare(i, row + 1, said:sub(i, i), Colors.White, Colors.Black) end
  end
end
