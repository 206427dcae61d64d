function Update() WriteDebug("update") end

function Draw()
    DrawSquare(1, 1, "x", Colors.White)
end
