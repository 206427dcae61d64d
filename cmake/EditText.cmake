# Included by the cmake -P script that configures Lua's luaconf.h: edit(FROM TO)
# replaces FROM with TO in the variable `text`, and stops the build when FROM
# is missing, so a different Lua release fails loudly instead of building
# unedited. `edited_file` names the file in that message.

function(edit from to)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${edited_file}: expected text not found: ${from}")
    endif()
    string(REPLACE "${from}" "${to}" result "${text}")
    set(text "${result}" PARENT_SCOPE)
endfunction()
