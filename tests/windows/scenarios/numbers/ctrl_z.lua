WriteDebug("read up to the Ctrl-Z") this is not Lua
