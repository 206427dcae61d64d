return "current directory"
