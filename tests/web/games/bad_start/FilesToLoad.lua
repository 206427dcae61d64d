-- A syntax error: the start file cannot be loaded.
function Update(
