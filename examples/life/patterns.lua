-- Starting patterns, as rows of text: 'O' is a live cell.

Patterns = {}

-- Gosper's glider gun: sends out a new glider every 30 generations.
Patterns.gliderGun = {
    "........................O...........",
    "......................O.O...........",
    "............OO......OO............OO",
    "...........O...O....OO............OO",
    "OO........O.....O...OO..............",
    "OO........O...O.OO....O.O...........",
    "..........O.....O.......O...........",
    "...........O...O....................",
    "............OO......................",
}

-- An eater: swallows each glider that flies into it and stays as it was.
Patterns.eater = {
    "OO..",
    "O.O.",
    "..O.",
    "..OO",
}

-- The gun with an eater in its gliders' path, so that the gliders do not
-- wrap round the board and wreck the gun.
function Patterns.PlaceGunAndEater(board)
    board:Place(3, 3, Patterns.gliderGun)
    board:Place(34, 20, Patterns.eater)
end
