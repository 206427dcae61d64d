return "pkg.sub in the lua folder"
