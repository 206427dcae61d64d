-- Fails at the first update step.
function Update()
    error("the update failed")
end
