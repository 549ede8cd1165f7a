# Writes the linker's dynamic list of the external definitions of a static
# library (code and data, not the weak copies of inline functions and
# templates, which each module has of its own):
#   cmake -DNM=nm -DLIBRARY=libx.a -DOUT=x.list -P ZanExports.cmake
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list ${LIBRARY}")
endif()
string(REGEX MATCHALL "\n[^ \n]+ [TDBR] " definitions "\n${listing}")
set(text "{\n")
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE "^\n([^ ]+) . $" "\\1" name "${definition}")
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT} "${text}")
