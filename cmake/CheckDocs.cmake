# Runs Doxygen over the public headers and checks its warnings: no doc
# comment is malformed anywhere; every published property (Q_PROPERTY) in
# every public header carries one; in the control pack's headers and the Qt
# bridge every class and every event (On... member) does too. Other
# undocumented members are listed in the reference as they are.
#   cmake -DDOXYGEN=<doxygen> -DDOXYFILE=<Doxyfile> -DLOG=<warnings.log> -P CheckDocs.cmake
get_filename_component(log_dir ${LOG} DIRECTORY)
file(MAKE_DIRECTORY ${log_dir})
execute_process(COMMAND ${DOXYGEN} ${DOXYFILE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Doxygen failed (${failed})")
endif()
file(STRINGS ${LOG} lines)
set(problems)
set(pack "/src/(gridhost|combos|dbcombos|dateedit|image|checkbox)/|/QtBridge\\.h:")
foreach(line IN LISTS lines)
  if(line MATCHES "is not documented" AND NOT line MATCHES "Member [A-Za-z0-9_]+ \\(property\\)")
    if(NOT line MATCHES "${pack}")
      continue()
    endif()
    if(NOT line MATCHES "Compound " AND NOT line MATCHES "Member On[A-Za-z]* \\(variable\\)"
       AND NOT line MATCHES "\\(signal\\)")
      continue()
    endif()
  endif()
  list(APPEND problems "${line}")
endforeach()
list(LENGTH problems count)
if(count GREATER 0)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${count} documentation warning(s) in the public headers:\n${text}")
endif()
message(STATUS "Reference documentation without warnings: ${DOXYFILE}")
