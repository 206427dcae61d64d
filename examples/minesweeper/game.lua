-- The game: the sizes, the input rules and the picture. Each cell of the
-- field is two columns wide on the screen, which makes it about square.

local sizes = {
    {name = "Small", columns = 9, rows = 9, mines = 10},
    {name = "Medium", columns = 16, rows = 16, mines = 40},
    {name = "Large", columns = 30, rows = 16, mines = 99},
}
local size = 2
local field
local left, top        -- screen cell of the field's top left cell
local elapsed = 0
local rightWasDown = false

local numberColors = {
    Colors.Blue, Colors.Green, Colors.Red, Colors.Purple,
    Colors.DarkRed, Colors.Teal, Colors.White, Colors.Gray,
}

local BOX = {
    topLeft = string.char(201), topRight = string.char(187),
    bottomLeft = string.char(200), bottomRight = string.char(188),
    horizontal = string.char(205), vertical = string.char(186),
}
local COVERED = Ui.BULLET
local EMPTY = Ui.DOT

local function NewGame()
    local s = sizes[size]
    field = Field.New(s.columns, s.rows, s.mines)
    -- The frame with a blank column inside each side: 2 * columns + 3 wide.
    left = math.floor((WIDTH - 2 * s.columns - 3) / 2) + 3
    top = math.floor((HEIGHT - 1 - s.rows) / 2) + 2
    elapsed = 0
end

local bar = Ui.NewBar({})
for i, s in ipairs(sizes) do
    bar.buttons[i] = {
        label = string.format("%s %dx%d", s.name, s.columns, s.rows),
        action = function() size = i NewGame() end,
    }
end
bar.buttons[#bar.buttons + 1] = {label = "New game", action = NewGame}

-- The field cell under screen cell mouseX, mouseY, or nil.
local function CellAt(mouseX, mouseY)
    local x = math.floor((mouseX - left) / 2) + 1
    local y = mouseY - top + 1
    if field:Contains(x, y) then
        return x, y
    end
    return nil
end

math.randomseed(os.time())
NewGame()

function Update(dt)
    if IsEscapePressed() then
        return true
    end
    if IsEnterPressed() then
        NewGame()
    end
    if field.laid and not field:IsOver() then
        elapsed = elapsed + dt
    end

    local mouseX, mouseY = GetCursorPosition()
    local x, y = CellAt(mouseX, mouseY)
    -- The right button is reported as held; a flag changes as it goes down.
    local rightDown = IsRightMousePressed()
    if rightDown and not rightWasDown and x then
        field:ToggleFlag(x, y)
    end
    rightWasDown = rightDown

    -- A click is reported when the left button comes up again.
    if IsLeftMouseClicked() then
        if x then
            if field.open[field:Index(x, y)] then
                field:Chord(x, y)
            else
                field:Open(x, y)
            end
        else
            local button = Ui.ButtonAt(bar, mouseX, mouseY)
            if button then button.action() end
        end
    end
    return false
end

local function DrawFrame()
    local x0, y0 = left - 2, top - 1
    local x1, y1 = left + 2 * field.columns, top + field.rows
    local color = field.lost and Colors.Red or (field.won and Colors.Green or Colors.Gray)
    DrawSquare(x0, y0, BOX.topLeft, color, Colors.Black)
    DrawSquare(x1, y0, BOX.topRight, color, Colors.Black)
    DrawSquare(x0, y1, BOX.bottomLeft, color, Colors.Black)
    DrawSquare(x1, y1, BOX.bottomRight, color, Colors.Black)
    Ui.Span(x0 + 1, y0, x1 - x0 - 1, BOX.horizontal, color, Colors.Black)
    Ui.Span(x0 + 1, y1, x1 - x0 - 1, BOX.horizontal, color, Colors.Black)
    for y = top, top + field.rows - 1 do
        DrawSquare(x0, y, BOX.vertical, color, Colors.Black)
        DrawSquare(x1, y, BOX.vertical, color, Colors.Black)
    end
end

-- One cell: its character, its colour and its background.
local function CellLook(x, y, hovered, pressed)
    local i = field:Index(x, y)
    local over = field:IsOver()
    if field.open[i] then
        if field.mine[i] then
            return "*", Colors.White, Colors.Red
        end
        local n = field:MinesAround(x, y)
        if n == 0 then
            return EMPTY, Colors.Silver, hovered and Colors.DarkBlue or Colors.Black
        end
        return tostring(n), numberColors[n], hovered and Colors.DarkBlue or Colors.Black
    end
    if field.flag[i] then
        if over and not field.mine[i] then
            return "X", Colors.Yellow, Colors.DarkRed  -- a flag in the wrong place
        end
        return "F", Colors.White, hovered and Colors.Red or Colors.DarkRed
    end
    if over and field.mine[i] then
        return "*", field.won and Colors.Green or Colors.Red, Colors.Black
    end
    if pressed then
        return EMPTY, Colors.Gray, Colors.DarkBlue
    end
    if hovered then
        return COVERED, Colors.White, Colors.Blue
    end
    return COVERED, Colors.Gray, Colors.Black
end

local function DrawField(mouseX, mouseY)
    local hoverX, hoverY = CellAt(mouseX, mouseY)
    local pressing = IsLeftMousePressed() and not field:IsOver()
    for y = 1, field.rows do
        for x = 1, field.columns do
            local hovered = x == hoverX and y == hoverY
            local char, fg, bg = CellLook(x, y, hovered, hovered and pressing)
            local sx = left + 2 * (x - 1)
            DrawSquare(sx, top + y - 1, char, fg, bg)
            DrawSquare(sx + 1, top + y - 1, " ", fg, bg)
        end
    end
end

local function DrawTopLine(mouseX, mouseY)
    Ui.Span(1, 1, WIDTH, " ", Colors.Black, Colors.DarkBlue)
    local x = Ui.Text(2, 1, "MINESWEEPER", Colors.Yellow, Colors.DarkBlue)
    Ui.DrawBar(bar, x + 2, 1, mouseX, mouseY)
    -- The chosen size stands out.
    local chosen = bar.buttons[size]
    Ui.Text(chosen.x, 1, " " .. chosen.label .. " ", Colors.Black, Colors.Teal)
end

local function DrawStatusLine()
    local y = HEIGHT - 1
    local mines = string.format("Mines left: %d", field.mines - field.flags)
    local time = string.format("Time: %d", math.floor(elapsed))
    Ui.Text(3, y, mines, Colors.Red, Colors.Black)
    Ui.Text(WIDTH - 2 - #time, y, time, Colors.Gray, Colors.Black)
    local message, color
    if field.won then
        message, color = "All mines found - well done!  Enter: play again", Colors.Green
    elseif field.lost then
        message, color = "Boom! You hit a mine.  Enter: try again", Colors.Red
    elseif not field.laid then
        message, color = "Click any cell to start", Colors.Gray
    end
    if message then
        Ui.Text(math.floor((WIDTH - #message) / 2) + 1, y, message, color, Colors.Black)
    end
end

local function DrawHelpLine()
    Ui.DrawKeyHelp(HEIGHT, WIDTH, {
        {"Left click", "open"}, {"Right", "flag"}, {"Enter", "new game"}, {"Esc", "quit"},
    })
end

function Draw()
    local mouseX, mouseY = GetCursorPosition()
    Clear()
    DrawTopLine(mouseX, mouseY)
    DrawFrame()
    DrawField(mouseX, mouseY)
    DrawStatusLine()
    DrawHelpLine()
end
