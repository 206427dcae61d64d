-- A game with its own name (GameInfo.txt): it only shows that it runs.
function Update() end
function Draw()
    Clear()
    DrawSquare(1, 1, "B", Colors.White, Colors.Black)
end
