return "lua folder beside the program"
