-- Writes text into row y from column x on, white on black.
function DrawText(x, y, text)
    for i = 1, #text do
        DrawSquare(x + i - 1, y, text:sub(i, i), Colors.White, Colors.Black)
    end
end
