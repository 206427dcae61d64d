-- The board: a grid of cells whose edges wrap round (a torus). Each cell
-- holds its age in generations (0 for a dead one) and a short trail that
-- fades after it dies.

Board = {}
Board.__index = Board

local TRAIL = 4  -- generations a dead cell keeps its trail

function Board.New(width, height)
    local board = setmetatable({
        width = width,
        height = height,
        age = {},
        trail = {},
        generation = 0,
        population = 0,
    }, Board)
    board:Clear()
    return board
end

function Board:Index(x, y)
    return (y - 1) * self.width + x
end

function Board:Contains(x, y)
    return x >= 1 and x <= self.width and y >= 1 and y <= self.height
end

function Board:Clear()
    for i = 1, self.width * self.height do
        self.age[i] = 0
        self.trail[i] = 0
    end
    self.generation = 0
    self.population = 0
end

function Board:IsAlive(x, y)
    return self.age[self:Index(x, y)] > 0
end

function Board:Set(x, y, alive)
    local i = self:Index(x, y)
    if alive and self.age[i] == 0 then
        self.age[i] = 1
        self.population = self.population + 1
    elseif not alive and self.age[i] > 0 then
        self.age[i] = 0
        self.trail[i] = 0
        self.population = self.population - 1
    end
end

function Board:Randomize(density)
    self:Clear()
    for y = 1, self.height do
        for x = 1, self.width do
            if math.random() < density then
                self:Set(x, y, true)
            end
        end
    end
end

-- Places a pattern given as rows of text ('O' alive) with its top left
-- corner at x, y.
function Board:Place(x, y, rows)
    for dy, row in ipairs(rows) do
        for dx = 1, #row do
            if row:sub(dx, dx) == "O" then
                local cx = (x + dx - 2) % self.width + 1
                local cy = (y + dy - 2) % self.height + 1
                self:Set(cx, cy, true)
            end
        end
    end
end

-- One generation: a live cell with two or three live neighbours lives on,
-- a dead cell with exactly three comes alive, every other cell is dead.
function Board:Step()
    local w, h = self.width, self.height
    local age, trail = self.age, self.trail
    local nextAge, nextTrail = {}, {}
    local population = 0
    for y = 1, h do
        local up = ((y - 2) % h) * w
        local here = (y - 1) * w
        local down = (y % h) * w
        for x = 1, w do
            local left = (x - 2) % w + 1
            local right = x % w + 1
            local n = 0
            if age[up + left] > 0 then n = n + 1 end
            if age[up + x] > 0 then n = n + 1 end
            if age[up + right] > 0 then n = n + 1 end
            if age[here + left] > 0 then n = n + 1 end
            if age[here + right] > 0 then n = n + 1 end
            if age[down + left] > 0 then n = n + 1 end
            if age[down + x] > 0 then n = n + 1 end
            if age[down + right] > 0 then n = n + 1 end
            local i = here + x
            if n == 3 or (n == 2 and age[i] > 0) then
                nextAge[i] = age[i] + 1
                nextTrail[i] = 0
                population = population + 1
            else
                nextAge[i] = 0
                if age[i] > 0 then
                    nextTrail[i] = TRAIL
                else
                    nextTrail[i] = math.max(trail[i] - 1, 0)
                end
            end
        end
    end
    self.age, self.trail = nextAge, nextTrail
    self.population = population
    self.generation = self.generation + 1
end
