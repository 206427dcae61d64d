-- What each host input function answered in the latest update, with how
-- often the edge-reporting ones have fired, and a log of recent events.

local QUIT_WINDOW = 2.0  -- seconds in which a second Escape quits
local FLASH = 0.4        -- seconds a reported edge stays lit
local LOG_LINES = 13

local now = 0            -- seconds since the start, from the update steps
local lastDt = 0
-- Updates and draws in each second of the clock on the wall, which the
-- update steps only approximate.
local second = os.time()
local counted = {updates = 0, draws = 0}
local rates = {updates = 0, draws = 0}

local function Count(what)
    local t = os.time()
    if t ~= second then
        rates.updates, rates.draws = counted.updates, counted.draws
        counted.updates, counted.draws = 0, 0
        second = t
    end
    counted[what] = counted[what] + 1
end
local state = {
    x = 1, y = 1, left = false, right = false,
    click = false, enter = false, escape = false,
}
local counts = {click = 0, enter = 0, escape = 0}
local litUntil = {click = -1, enter = -1, escape = -1}
local lastClickX, lastClickY
local escapeAt = -math.huge
local log = {}

local function Event(text)
    local line = string.format("%5.1f  %s", now, text)
    table.insert(log, 1, line)
    log[LOG_LINES + 1] = nil
    WriteDebug(line)
end

local quitBar = Ui.NewBar({{label = "Quit", action = function() state.quit = true end}})

function Update(dt)
    now = now + dt
    lastDt = dt
    Count("updates")

    local x, y = GetCursorPosition()
    local left, right = IsLeftMousePressed(), IsRightMousePressed()
    local click, enter, escape = IsLeftMouseClicked(), IsEnterPressed(), IsEscapePressed()

    if x ~= state.x or y ~= state.y then
        Event(string.format("cursor %d,%d", x, y))
    end
    if left ~= state.left then Event(left and "left down" or "left up") end
    if right ~= state.right then Event(right and "right down" or "right up") end
    if click then
        counts.click = counts.click + 1
        litUntil.click = now + FLASH
        lastClickX, lastClickY = x, y
        Event(string.format("click at %d,%d", x, y))
        local button = Ui.ButtonAt(quitBar, x, y)
        if button then button.action() end
    end
    if enter then
        counts.enter = counts.enter + 1
        litUntil.enter = now + FLASH
        Event("Enter pressed")
    end
    if escape then
        counts.escape = counts.escape + 1
        litUntil.escape = now + FLASH
        Event("Escape pressed")
        if now - escapeAt <= QUIT_WINDOW then
            state.quit = true
        end
        escapeAt = now
    end

    state.x, state.y, state.left, state.right = x, y, left, right
    state.click, state.enter, state.escape = click, enter, escape
    return state.quit == true
end

-- The row and the column of the mouse, faintly, under everything else.
local function DrawCrosshair()
    for x = 1, WIDTH do DrawSquare(x, state.y, " ", Colors.Black, Colors.DarkBlue) end
    for y = 1, HEIGHT do DrawSquare(state.x, y, " ", Colors.Black, Colors.DarkBlue) end
end

local function DrawBox(x, y, width, height, title)
    local color = Colors.Teal
    DrawSquare(x, y, string.char(201), color, Colors.Black)
    DrawSquare(x + width - 1, y, string.char(187), color, Colors.Black)
    DrawSquare(x, y + height - 1, string.char(200), color, Colors.Black)
    DrawSquare(x + width - 1, y + height - 1, string.char(188), color, Colors.Black)
    Ui.Span(x + 1, y, width - 2, string.char(205), color, Colors.Black)
    Ui.Span(x + 1, y + height - 1, width - 2, string.char(205), color, Colors.Black)
    for row = y + 1, y + height - 2 do
        DrawSquare(x, row, string.char(186), color, Colors.Black)
        Ui.Span(x + 1, row, width - 2, " ", Colors.Black, Colors.Black)
        DrawSquare(x + width - 1, row, string.char(186), color, Colors.Black)
    end
    Ui.Text(x + 2, y, " " .. title .. " ", Colors.White, Colors.Black)
end

-- A lamp: lit in `color` while `on`.
local function Lamp(x, y, on, color, onText, offText)
    if on then
        Ui.Text(x, y, " " .. onText .. " ", Colors.Black, color)
    else
        Ui.Text(x, y, " " .. offText .. " ", Colors.Silver, Colors.Black)
    end
end

local function DrawReadings(x, y)
    DrawBox(x, y, 46, 16, "What the host reports")
    local cx = x + 2
    local vx = x + 26
    local rows = {
        {"GetCursorPosition()", function(row)
            Ui.Text(vx, row, string.format("column %d, row %d", state.x, state.y),
                Colors.Yellow, Colors.Black)
        end},
        {"IsLeftMousePressed()", function(row)
            Lamp(vx, row, state.left, Colors.Green, "held", "up")
        end},
        {"IsRightMousePressed()", function(row)
            Lamp(vx, row, state.right, Colors.Green, "held", "up")
        end},
        {"IsLeftMouseClicked()", function(row)
            Lamp(vx, row, now < litUntil.click, Colors.Yellow, "click", "-")
            Ui.Text(vx + 9, row, string.format("x%d", counts.click), Colors.Gray, Colors.Black)
        end},
        {"IsEnterPressed()", function(row)
            Lamp(vx, row, now < litUntil.enter, Colors.Yellow, "press", "-")
            Ui.Text(vx + 9, row, string.format("x%d", counts.enter), Colors.Gray, Colors.Black)
        end},
        {"IsEscapePressed()", function(row)
            Lamp(vx, row, now < litUntil.escape, Colors.Yellow, "press", "-")
            Ui.Text(vx + 9, row, string.format("x%d", counts.escape), Colors.Gray, Colors.Black)
        end},
    }
    for i, entry in ipairs(rows) do
        local row = y + 2 * i
        Ui.Text(cx, row, entry[1], Colors.White, Colors.Black)
        entry[2](row)
    end
    Ui.Text(cx, y + 14, string.format("dt %.4f s   %d updates/s   %d draws/s",
        lastDt, rates.updates, rates.draws), Colors.Silver, Colors.Black)
end

local function DrawLog(x, y)
    DrawBox(x, y, 30, LOG_LINES + 3, "Recent events")
    for i = 1, LOG_LINES do
        local line = log[i]
        if line then
            Ui.Text(x + 2, y + 1 + i, line:sub(1, 26), i == 1 and Colors.White or Colors.Gray,
                Colors.Black)
        end
    end
end

local function DrawTopLine()
    Ui.Span(1, 1, WIDTH, " ", Colors.Black, Colors.DarkBlue)
    local x = Ui.Text(2, 1, "INPUT MONITOR", Colors.Yellow, Colors.DarkBlue)
    Ui.Text(x + 2, 1, "move, click and press keys: the panel shows what scripts see",
        Colors.Gray, Colors.DarkBlue)
end

local function DrawHelpLine()
    Ui.Span(1, HEIGHT, WIDTH, " ", Colors.Gray, Colors.DarkBlue)
    local hint = "Pressed: held (buttons), just pressed (keys). Click: on release"
    if now - escapeAt <= QUIT_WINDOW then
        hint = "Press Escape again to quit"
    end
    Ui.Text(2, HEIGHT, hint, Colors.Gray, Colors.DarkBlue)
    Ui.DrawBar(quitBar, WIDTH - 6, HEIGHT, state.x, state.y)
end

function Draw()
    Count("draws")

    Clear()
    DrawCrosshair()
    DrawTopLine()
    DrawReadings(3, 4)
    DrawLog(50, 4)
    DrawHelpLine()
    if lastClickX then
        DrawSquare(lastClickX, lastClickY, "X", Colors.Yellow, Colors.DarkBlue)
    end
    -- The mouse cell itself, on top of everything.
    DrawSquare(state.x, state.y, "+", Colors.White, state.left and Colors.Red or Colors.Blue)
end
