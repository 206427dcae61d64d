-- Loaded at every update: a global table replaced and a function redefined.
Piece = {value = (Piece and Piece.value or 0) + 1, data = {1, 2, 3}}
function PieceStep(x) return x + Piece.value end
