-- The game: input, the run/pause state and the picture.

local BOARD_TOP = 2                   -- screen row of the board's first row
local board = Board.New(WIDTH, HEIGHT - 2)
local speeds = {1, 2, 5, 10, 20, 50}  -- generations a second
local speed = 4
local running = false
local sinceStep = 0

-- The colour of a live cell by its age, then of a fading trail.
local ageColors = {Colors.White, Colors.Yellow, Colors.Green}
local OLD_COLOR = Colors.DarkGreen
local trailColors = {Colors.DarkBlue, Colors.DarkBlue, Colors.DarkTeal, Colors.DarkTeal}

local bar
bar = Ui.NewBar({
    {label = "Run", action = function() running = not running end},
    {label = "Step", action = function() board:Step() end},
    {label = "Random", action = function() board:Randomize(0.25) end},
    {label = "Gun", action = function() board:Clear() Patterns.PlaceGunAndEater(board) end},
    {label = "Clear", action = function() board:Clear() running = false end},
    {label = "-", action = function() speed = math.max(speed - 1, 1) end},
    {label = "+", action = function() speed = math.min(speed + 1, #speeds) end},
})

math.randomseed(os.time())
Patterns.PlaceGunAndEater(board)

function Update(dt)
    if IsEscapePressed() then
        return true
    end
    if IsEnterPressed() then
        running = not running
    end

    local mouseX, mouseY = GetCursorPosition()
    local x, y = mouseX, mouseY - BOARD_TOP + 1
    if board:Contains(x, y) then
        if IsLeftMousePressed() then
            board:Set(x, y, true)
        elseif IsRightMousePressed() then
            board:Set(x, y, false)
        end
    end
    if IsLeftMouseClicked() then
        local button = Ui.ButtonAt(bar, mouseX, mouseY)
        if button then
            button.action()
        end
    end

    if running then
        -- The time beyond a generation's interval counts toward the next
        -- one: dropping it would make every generation wait for a whole
        -- extra update (dt is a hair under 0.02), and "10/s" would run at
        -- 8. At most one generation per update, and never more than one
        -- interval carried (after a change of speed), so that nothing piles
        -- up.
        local interval = 1 / speeds[speed]
        sinceStep = sinceStep + dt
        if sinceStep >= interval then
            sinceStep = (sinceStep - interval) % interval
            board:Step()
        end
    end
    return false
end

local function DrawBoard(mouseX, mouseY)
    for y = 1, board.height do
        local row = (y - 1) * board.width
        for x = 1, board.width do
            local age = board.age[row + x]
            if age > 0 then
                DrawSquare(x, y + BOARD_TOP - 1, Ui.BLOCK, ageColors[age] or OLD_COLOR, Colors.Black)
            else
                local trail = board.trail[row + x]
                if trail > 0 then
                    DrawSquare(x, y + BOARD_TOP - 1, Ui.DOT, trailColors[trail], Colors.Black)
                else
                    DrawSquare(x, y + BOARD_TOP - 1, " ", Colors.Black, Colors.Black)
                end
            end
        end
    end
    -- The cell under the mouse, so that painting hits where it is meant to.
    local x, y = mouseX, mouseY - BOARD_TOP + 1
    if board:Contains(x, y) then
        if board:IsAlive(x, y) then
            DrawSquare(mouseX, mouseY, Ui.BLOCK, Colors.Teal, Colors.Black)
        else
            DrawSquare(mouseX, mouseY, Ui.SHADE, Colors.Teal, Colors.Black)
        end
    end
end

local function DrawTopLine(mouseX, mouseY)
    Ui.Span(1, 1, WIDTH, " ", Colors.Black, Colors.DarkBlue)
    local x = Ui.Text(2, 1, "LIFE", Colors.Yellow, Colors.DarkBlue)
    -- Both labels are as wide, so that the other buttons stay in place.
    bar.buttons[1].label = running and "Pause" or " Run "
    x = Ui.DrawBar(bar, x + 2, 1, mouseX, mouseY)
    local status = string.format("gen %d  pop %d  %d/s",
        board.generation, board.population, speeds[speed])
    Ui.Text(WIDTH - #status, 1, status, running and Colors.Green or Colors.Gray, Colors.DarkBlue)
end

local function DrawHelpLine()
    Ui.Span(1, HEIGHT, WIDTH, " ", Colors.Gray, Colors.DarkBlue)
    local x = 2
    local keys = {
        {"Left", "paint"}, {"Right", "erase"}, {"Enter", "run/pause"}, {"Esc", "quit"},
    }
    for _, key in ipairs(keys) do
        x = Ui.Text(x, HEIGHT, key[1], Colors.White, Colors.DarkBlue)
        x = Ui.Text(x + 1, HEIGHT, key[2], Colors.Gray, Colors.DarkBlue) + 3
    end
end

function Draw()
    local mouseX, mouseY = GetCursorPosition()
    DrawTopLine(mouseX, mouseY)
    DrawBoard(mouseX, mouseY)
    DrawHelpLine()
end
