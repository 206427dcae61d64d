-- The game: the snake on a field of squares two columns wide (so that a
-- square is about as wide as it is tall), the keys, and the screens of the
-- title, the game, the pause and the name to type.

local gridhost = require("gridhost")
gridhost.UseKeys({"up", "down", "left", "right", "space", "text"})

-- The field inside the frame: rows 3 to 23, squares from column 2 on.
local COLUMNS, ROWS = 39, 21
local TOP = 3
local FIRST_STEP, FASTEST_STEP = 0.15, 0.06  -- seconds a square
local GROWTH = 3                             -- squares an apple adds

local BODY = string.char(219)
local APPLE = string.char(4)   -- a diamond
local FRAME = {
    topLeft = string.char(201), topRight = string.char(187),
    bottomLeft = string.char(200), bottomRight = string.char(188),
    horizontal = string.char(205), vertical = string.char(186),
}

local DIRECTIONS = {
    up = {0, -1}, down = {0, 1}, left = {-1, 0}, right = {1, 0},
    w = {0, -1}, s = {0, 1}, a = {-1, 0}, d = {1, 0},
}
local DIRECTION_KEYS = {"up", "down", "left", "right", "w", "s", "a", "d"}

local state = "title"  -- "title", "playing", "paused", "over", "name"
local snake, heading, turns, growing, apple
local score, stepTime, sinceStep, startedAt, playedFor
local scores = Scores.Load()
local typedName, place = "", nil
local message = ""

local function Occupied(x, y)
    for _, part in ipairs(snake) do
        if part.x == x and part.y == y then
            return true
        end
    end
    return false
end

local function PlaceApple()
    repeat
        apple = {x = math.random(COLUMNS), y = math.random(ROWS)}
    until not Occupied(apple.x, apple.y)
end

local function NewGame()
    local x, y = math.floor(COLUMNS / 2), math.floor(ROWS / 2)
    snake = {{x = x, y = y}, {x = x - 1, y = y}, {x = x - 2, y = y}}
    heading = DIRECTIONS.right
    turns = {}
    growing = 0
    score = 0
    stepTime = FIRST_STEP
    sinceStep = 0
    startedAt = gridhost.GetTime()
    playedFor = 0
    PlaceApple()
    state = "playing"
end

-- Turns wait in a short queue, so that two quick taps between two steps
-- (up, then left) both count; turning back into the snake is no turn.
local function TakeTurns()
    for _, key in ipairs(DIRECTION_KEYS) do
        if gridhost.IsKeyPressed(key) and #turns < 3 then
            local last = turns[#turns] or heading
            local turn = DIRECTIONS[key]
            if turn[1] ~= -last[1] or turn[2] ~= -last[2] then
                turns[#turns + 1] = turn
            end
        end
    end
end

local function GameOver()
    playedFor = gridhost.GetTime() - startedAt
    if Scores.Qualifies(scores, score) then
        state = "name"
        typedName = ""
    else
        state = "over"
    end
end

local function Step()
    if #turns > 0 then
        heading = table.remove(turns, 1)
    end
    local head = snake[1]
    local x, y = head.x + heading[1], head.y + heading[2]
    if x < 1 or x > COLUMNS or y < 1 or y > ROWS then
        return GameOver()
    end
    if growing > 0 then
        growing = growing - 1
    else
        table.remove(snake)
    end
    if Occupied(x, y) then
        return GameOver()
    end
    table.insert(snake, 1, {x = x, y = y})
    if x == apple.x and y == apple.y then
        score = score + 10
        growing = growing + GROWTH
        stepTime = math.max(FASTEST_STEP, stepTime * 0.95)
        PlaceApple()
    end
end

-- The name being typed: what the keyboard typed in this update, Backspace
-- taking a character off, Enter keeping it.
local function TypeName()
    local typed = gridhost.GetTypedText()
    if typed ~= "" and Scores.Length(typedName) < Scores.NAME_LENGTH then
        typedName = typedName .. typed
        while Scores.Length(typedName) > Scores.NAME_LENGTH do
            typedName = Scores.WithoutLast(typedName)
        end
    end
    if gridhost.IsKeyPressed("backspace") then
        typedName = Scores.WithoutLast(typedName)
    end
    if IsEnterPressed() then
        local name = typedName:match("^%s*(.-)%s*$")
        place = Scores.Insert(scores, score, name ~= "" and name or "nameless")
        message = Scores.Save(scores) and "" or "The scores could not be saved."
        state = "title"
    elseif IsEscapePressed() then
        state = "over"
    end
end

math.randomseed(os.time())

function Update(dt)
    if state == "title" or state == "over" then
        if IsEnterPressed() then
            place = nil
            NewGame()
        elseif IsEscapePressed() then
            if state == "title" then
                return true
            end
            state = "title"
        end
    elseif state == "name" then
        TypeName()
    elseif state == "paused" then
        if gridhost.IsKeyPressed("space") then
            state = "playing"
        elseif IsEscapePressed() then
            GameOver()
        end
    else
        if gridhost.IsKeyPressed("space") then
            state = "paused"
            return false
        end
        if IsEscapePressed() then
            GameOver()
            return false
        end
        TakeTurns()
        sinceStep = sinceStep + dt
        if sinceStep >= stepTime then
            sinceStep = sinceStep - stepTime
            Step()
        end
        playedFor = gridhost.GetTime() - startedAt
    end
    return false
end

local function Centred(y, text, fg, bg)
    gridhost.DrawText(math.floor((WIDTH - Scores.Length(text)) / 2) + 1, y, text, fg, bg or Colors.Black)
end

local function DrawFrame()
    local right = 2 + 2 * COLUMNS
    local bottom = TOP + ROWS
    Ui.Span(2, TOP - 1, right - 2, FRAME.horizontal, Colors.Gray, Colors.Black)
    Ui.Span(2, bottom, right - 2, FRAME.horizontal, Colors.Gray, Colors.Black)
    for y = TOP, bottom - 1 do
        DrawSquare(1, y, FRAME.vertical, Colors.Gray, Colors.Black)
        DrawSquare(right, y, FRAME.vertical, Colors.Gray, Colors.Black)
    end
    DrawSquare(1, TOP - 1, FRAME.topLeft, Colors.Gray, Colors.Black)
    DrawSquare(right, TOP - 1, FRAME.topRight, Colors.Gray, Colors.Black)
    DrawSquare(1, bottom, FRAME.bottomLeft, Colors.Gray, Colors.Black)
    DrawSquare(right, bottom, FRAME.bottomRight, Colors.Gray, Colors.Black)
end

local function DrawSquareAt(x, y, char, fg)
    DrawSquare(2 * x, TOP + y - 1, char, fg, Colors.Black)
    DrawSquare(2 * x + 1, TOP + y - 1, char, fg, Colors.Black)
end

local function DrawField()
    DrawFrame()
    DrawSquare(2 * apple.x, TOP + apple.y - 1, APPLE, Colors.Red, Colors.Black)
    for i, part in ipairs(snake) do
        DrawSquareAt(part.x, part.y, BODY, i == 1 and Colors.Yellow or Colors.Green)
    end
end

local function DrawScores(y)
    Centred(y, "Best snakes", Colors.White)
    if #scores == 0 then
        Centred(y + 2, "none yet", Colors.Gray)
    end
    for i, entry in ipairs(scores) do
        local fg = i == place and Colors.Yellow or Colors.Gray
        local x = gridhost.DrawText(28, y + 1 + i, string.format("%d.", i), fg, Colors.Black)
        gridhost.DrawText(28 + x + 1, y + 1 + i, entry.name, fg, Colors.Black)
        gridhost.DrawText(47, y + 1 + i, string.format("%6d", entry.score), fg, Colors.Black)
    end
end

function Draw()
    Clear()
    local status = state == "title" and "SNAKE" or
        string.format("SNAKE   score %d   length %d   %d s", score, #snake, math.floor(playedFor))
    gridhost.DrawText(2, 1, status, Colors.White, Colors.Black)
    if state == "title" then
        Centred(5, "Steer with the arrows (or W A S D); eat the red diamonds.", Colors.Gray)
        DrawScores(8)
        Centred(17, "Enter: play    Escape: quit", Colors.White)
        Centred(19, message, Colors.Red)
    else
        DrawField()
    end
    if state == "paused" then
        Centred(12, "  Paused: Space plays on  ", Colors.White, Colors.DarkBlue)
    elseif state == "over" then
        Centred(11, "  Game over  ", Colors.White, Colors.DarkRed)
        Centred(13, "  Enter: play again    Escape: title  ", Colors.White, Colors.DarkBlue)
    elseif state == "name" then
        Centred(10, "  A score for the table! Type your name:  ", Colors.White, Colors.DarkBlue)
        Ui.Span(30, 12, Scores.NAME_LENGTH + 2, " ", Colors.Black, Colors.Gray)
        local x = gridhost.DrawText(31, 12, typedName, Colors.Black, Colors.Gray)
        DrawSquare(31 + x, 12, "_", Colors.Black, Colors.Gray)
        Centred(14, "  Enter: keep it    Escape: skip  ", Colors.White, Colors.DarkBlue)
    end
    Ui.DrawKeyHelp(HEIGHT, WIDTH, {{"arrows", "steer"}, {"Space", "pause"}, {"Enter", "play"}, {"Escape", "end"}})
end
