-- X is drawn once, before the first frame, into the first buffer; every
-- frame writes its number's last digit. The first buffer is shown at the
-- odd frames, so X is on screen exactly when the digit is odd.
DrawSquare(1, 1, "X", 15, 1)
local frame = 0

function Update() end

function Draw()
    frame = frame + 1
    DrawSquare(2, 1, tostring(frame % 10), 7, 0)
end
