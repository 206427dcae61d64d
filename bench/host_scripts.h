// The Lua start files of the script and frame-loop benchmarks. Every loop
// that calls a host function has a twin that calls Empty, a native function
// that does nothing, registered the same way, with the same arguments: the
// floor that the host function is measured against.
#pragma once

// Loops of host function calls, whole frames, and a Game of Life board in
// its steady state (still lifes and oscillators after a random start).
inline const char kCallScript[] = R"lua(
function DrawSquareLoop(n) for i = 1, n do DrawSquare(10, 5, "#", 15, 1) end end
function DrawSquareFloor(n) for i = 1, n do Empty(10, 5, "#", 15, 1) end end
function ClearLoop(n) for i = 1, n do Clear() end end
function ClearFloor(n) for i = 1, n do Empty() end end
function PredicateLoop(n) local v for i = 1, n do v = IsLeftMousePressed() end return v end
function PredicateFloor(n) local v for i = 1, n do v = Empty() end return v end

function DrawFull()
    Clear()
    for y = 1, HEIGHT do
        for x = 1, WIDTH do DrawSquare(x, y, "#", Colors.White, Colors.DarkBlue) end
    end
end
function DrawFullFloor()
    Empty()
    for y = 1, HEIGHT do
        for x = 1, WIDTH do Empty(x, y, "#", Colors.White, Colors.DarkBlue) end
    end
end

-- A fixed pseudo-random soup (the same board in every run), stepped until
-- only still lifes and oscillators are left.
local life = {}
local seed = 12345
for y = 1, HEIGHT do
    life[y] = {}
    for x = 1, WIDTH do
        seed = (seed * 1103515245 + 12345) % 2147483648
        life[y][x] = seed % 100 < 30
    end
end
local function Step()
    local next = {}
    for y = 1, HEIGHT do
        next[y] = {}
        for x = 1, WIDTH do
            local n = 0
            for dy = -1, 1 do
                local row = life[(y + dy - 1) % HEIGHT + 1]
                for dx = -1, 1 do
                    if (dx ~= 0 or dy ~= 0) and row[(x + dx - 1) % WIDTH + 1] then n = n + 1 end
                end
            end
            next[y][x] = n == 3 or (n == 2 and life[y][x])
        end
    end
    life = next
end
for i = 1, 600 do Step() end

function DrawLife()
    Clear()
    for y = 1, HEIGHT do
        local row = life[y]
        for x = 1, WIDTH do
            if row[x] then DrawSquare(x, y, "#", Colors.White, Colors.DarkBlue) end
        end
    end
end
function DrawLifeFloor()
    Empty()
    for y = 1, HEIGHT do
        local row = life[y]
        for x = 1, WIDTH do
            if row[x] then Empty(x, y, "#", Colors.White, Colors.DarkBlue) end
        end
    end
end
function LiveCells()
    local n = 0
    for y = 1, HEIGHT do for x = 1, WIDTH do if life[y][x] then n = n + 1 end end end
    return n
end

-- Whole frames that differ from the last: every cell's character flips.
local flip = false
function DrawFullChanging()
    flip = not flip
    local text = flip and "#" or "O"
    Clear()
    for y = 1, HEIGHT do
        for x = 1, WIDTH do DrawSquare(x, y, text, Colors.White, Colors.DarkBlue) end
    end
end
function DrawFullChangingFloor()
    flip = not flip
    local text = flip and "#" or "O"
    Empty()
    for y = 1, HEIGHT do
        for x = 1, WIDTH do Empty(x, y, text, Colors.White, Colors.DarkBlue) end
    end
end

-- Twelve successive generations of the steady state, drawn in turn: the
-- picture changes as the running game's does (oscillators of period 1, 2,
-- 3, 4 and 6 come round exactly).
local generations = {}
for i = 1, 12 do
    generations[i] = life
    Step()
end
local shown = 0
function DrawLifeRunning()
    shown = shown % 12 + 1
    local board = generations[shown]
    Clear()
    for y = 1, HEIGHT do
        local row = board[y]
        for x = 1, WIDTH do
            if row[x] then DrawSquare(x, y, "#", Colors.White, Colors.DarkBlue) end
        end
    end
end
function DrawLifeRunningFloor()
    shown = shown % 12 + 1
    local board = generations[shown]
    Empty()
    for y = 1, HEIGHT do
        local row = board[y]
        for x = 1, WIDTH do
            if row[x] then Empty(x, y, "#", Colors.White, Colors.DarkBlue) end
        end
    end
end

Draw = DrawFull
function Update(dt) end
)lua";

// Ends the run after `steps` updates (at 50 a second); draws nothing, so
// that nearly every pass of the loop is an idle one.
inline const char kIdleScript[] = R"lua(
local steps = 0
function Update(dt)
    steps = steps + 1
    return steps >= 10
end
function Draw() end
)lua";
