return "init.lua of a folder beside the program"
