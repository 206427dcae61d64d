-- Found only through "!" in package.path: the program's folder, lua/.
return { name = "module_beside" }
