-- The best five scores with their names, kept in highscores.txt in the
-- game's folder, one "score<TAB>name" a line. The file is the player's:
-- the game writes it, so a package of the game leaves it out.

Scores = {KEEP = 5, NAME_LENGTH = 12}

function Scores.Load()
    local list = {}
    local file = io.open("highscores.txt", "r")
    if file then
        for line in file:lines() do
            local score, name = line:match("^(%d+)\t(.*)$")
            if score then
                list[#list + 1] = {score = tonumber(score), name = name}
            end
        end
        file:close()
    end
    table.sort(list, function(a, b) return a.score > b.score end)
    while #list > Scores.KEEP do table.remove(list) end
    return list
end

function Scores.Save(list)
    local file = io.open("highscores.txt", "w")
    if not file then
        return false
    end
    for _, entry in ipairs(list) do
        file:write(entry.score, "\t", entry.name, "\n")
    end
    file:close()
    return true
end

-- Whether `score` would be kept.
function Scores.Qualifies(list, score)
    return score > 0 and (#list < Scores.KEEP or score > list[#list].score)
end

-- Adds the entry in its place; returns its place.
function Scores.Insert(list, score, name)
    local at = #list + 1
    for i, entry in ipairs(list) do
        if score > entry.score then
            at = i
            break
        end
    end
    table.insert(list, at, {score = score, name = name})
    while #list > Scores.KEEP do table.remove(list) end
    return at
end

-- `text` with its last UTF-8 character taken off.
function Scores.WithoutLast(text)
    return (text:gsub("[%z\1-\127\194-\244][\128-\191]*$", ""))
end

-- The number of characters of UTF-8 `text`.
function Scores.Length(text)
    local _, count = text:gsub("[^\128-\191]", "")
    return count
end
