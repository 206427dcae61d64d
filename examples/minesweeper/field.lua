-- The mine field: which cells hide a mine, which are open or flagged, and
-- how many mines touch each cell. Mines are laid at the first opening so
-- that the first cell opened, and those around it, are always safe.

Field = {}
Field.__index = Field

function Field.New(columns, rows, mines)
    local field = setmetatable({
        columns = columns,
        rows = rows,
        mines = mines,
        mine = {},
        open = {},
        flag = {},
        laid = false,
        opened = 0,
        flags = 0,
        lost = false,
        won = false,
    }, Field)
    for i = 1, columns * rows do
        field.mine[i], field.open[i], field.flag[i] = false, false, false
    end
    return field
end

function Field:Index(x, y)
    return (y - 1) * self.columns + x
end

function Field:Contains(x, y)
    return x >= 1 and x <= self.columns and y >= 1 and y <= self.rows
end

-- Calls visit(nx, ny) for each cell around x, y that lies on the field.
function Field:EachNeighbour(x, y, visit)
    for ny = y - 1, y + 1 do
        for nx = x - 1, x + 1 do
            if (nx ~= x or ny ~= y) and self:Contains(nx, ny) then
                visit(nx, ny)
            end
        end
    end
end

function Field:MinesAround(x, y)
    local count = 0
    self:EachNeighbour(x, y, function(nx, ny)
        if self.mine[self:Index(nx, ny)] then count = count + 1 end
    end)
    return count
end

function Field:FlagsAround(x, y)
    local count = 0
    self:EachNeighbour(x, y, function(nx, ny)
        if self.flag[self:Index(nx, ny)] then count = count + 1 end
    end)
    return count
end

function Field:LayMines(safeX, safeY)
    local free = {}
    for y = 1, self.rows do
        for x = 1, self.columns do
            if math.abs(x - safeX) > 1 or math.abs(y - safeY) > 1 then
                free[#free + 1] = self:Index(x, y)
            end
        end
    end
    for n = 1, math.min(self.mines, #free) do
        local pick = math.random(n, #free)
        free[n], free[pick] = free[pick], free[n]
        self.mine[free[n]] = true
    end
    self.laid = true
end

function Field:IsOver()
    return self.lost or self.won
end

-- Opens x, y; a cell without mines around opens its neighbours too.
function Field:Open(x, y)
    if self:IsOver() or not self:Contains(x, y) then return end
    if not self.laid then self:LayMines(x, y) end
    local i = self:Index(x, y)
    if self.open[i] or self.flag[i] then return end
    if self.mine[i] then
        self.open[i] = true
        self.lost = true
        self.lostAt = i
        return
    end
    -- Flood fill with a list rather than recursion: a large empty area
    -- would otherwise nest deeply.
    local pending = {{x, y}}
    self.open[i] = true
    self.opened = self.opened + 1
    while #pending > 0 do
        local cell = table.remove(pending)
        if self:MinesAround(cell[1], cell[2]) == 0 then
            self:EachNeighbour(cell[1], cell[2], function(nx, ny)
                local n = self:Index(nx, ny)
                if not self.open[n] and not self.flag[n] then
                    self.open[n] = true
                    self.opened = self.opened + 1
                    pending[#pending + 1] = {nx, ny}
                end
            end)
        end
    end
    if self.opened == self.columns * self.rows - self.mines then
        self.won = true
    end
end

-- On an open number with as many flags around it: opens the rest around it.
function Field:Chord(x, y)
    local i = self:Index(x, y)
    if not self.open[i] or self:IsOver() then return end
    local mines = self:MinesAround(x, y)
    if mines > 0 and self:FlagsAround(x, y) == mines then
        self:EachNeighbour(x, y, function(nx, ny) self:Open(nx, ny) end)
    end
end

function Field:ToggleFlag(x, y)
    local i = self:Index(x, y)
    if self.open[i] or self:IsOver() then return end
    self.flag[i] = not self.flag[i]
    self.flags = self.flags + (self.flag[i] and 1 or -1)
end
