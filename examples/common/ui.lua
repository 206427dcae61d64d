-- Small drawing helpers over DrawSquare that the examples share: text,
-- filled areas, help lines and buttons.
-- Bytes 128 to 255 are code page 437 characters: blocks, shades and lines.

Ui = {
    BLOCK = string.char(219),  -- full block
    SHADE = string.char(176),  -- light shade
    DOT = string.char(250),    -- small middle dot
    BULLET = string.char(254), -- small square
}

-- Writes `text` from column x on row y, one character a cell.
function Ui.Text(x, y, text, fg, bg)
    for i = 1, #text do
        DrawSquare(x + i - 1, y, text:sub(i, i), fg, bg)
    end
    return x + #text
end

-- Fills columns x to x + width - 1 of row y with one character.
function Ui.Span(x, y, width, char, fg, bg)
    for i = 0, width - 1 do
        DrawSquare(x + i, y, char, fg, bg)
    end
end

-- Row y, `width` cells wide, as a help line: each key is {name, what it
-- does}, the name in white and what it does in grey.
function Ui.DrawKeyHelp(y, width, keys)
    Ui.Span(1, y, width, " ", Colors.Gray, Colors.DarkBlue)
    local x = 2
    for _, key in ipairs(keys) do
        x = Ui.Text(x, y, key[1], Colors.White, Colors.DarkBlue)
        x = Ui.Text(x + 1, y, key[2], Colors.Gray, Colors.DarkBlue) + 3
    end
end

-- A row of clickable labels. Each button is {label = ..., action = function}.
function Ui.NewBar(buttons)
    return {buttons = buttons}
end

-- Draws the buttons from column x on row y, the one under the mouse lit.
-- Remembers where each one went, for ButtonAt.
function Ui.DrawBar(bar, x, y, mouseX, mouseY)
    for _, button in ipairs(bar.buttons) do
        local label = " " .. button.label .. " "
        local hovered = mouseY == y and mouseX >= x and mouseX < x + #label
        button.x, button.y, button.width = x, y, #label
        Ui.Text(x, y, label, hovered and Colors.White or Colors.Black,
            hovered and Colors.Blue or Colors.Gray)
        x = x + #label + 1
    end
    return x
end

function Ui.ButtonAt(bar, mouseX, mouseY)
    for _, button in ipairs(bar.buttons) do
        if button.y == mouseY and mouseX >= button.x and mouseX < button.x + button.width then
            return button
        end
    end
    return nil
end
