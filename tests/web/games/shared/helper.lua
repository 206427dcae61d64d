-- Loaded from outside the game's folder, as examples/common is.
SharedHelperLoaded = true
