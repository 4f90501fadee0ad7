# Checks of the installed package, run by the Cellaris test suite (the
# consumer_example test) from a fresh install.

# A program that links only the date edit: it builds, and the families it
# does not use (the image, the combos) are not on its link line.
add_executable(cellaris_date_only checks/DateOnly.cpp)
target_link_libraries(cellaris_date_only PRIVATE Cellaris::DateEdit)

function(cellaris_link_closure target out)
  set(seen ${${out}})
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link} AND NOT link IN_LIST seen)
      list(APPEND seen ${link})
      cellaris_link_closure(${link} seen)
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
set(date_edit_needs)
cellaris_link_closure(Cellaris::DateEdit date_edit_needs)
foreach(unwanted Cellaris::Image Cellaris::Combos Cellaris::DBCombos Cellaris::CheckBox)
  if(unwanted IN_LIST date_edit_needs)
    message(FATAL_ERROR "Cellaris::DateEdit drags in ${unwanted}: ${date_edit_needs}")
  endif()
endforeach()

# Every header a public header includes with quotes is installed beside it
# (each one compiling on its own is checked in the Cellaris build itself).
get_target_property(include_dirs Cellaris::PlatformCore INTERFACE_INCLUDE_DIRECTORIES)
list(GET include_dirs 0 include_dir)
file(GLOB headers ${include_dir}/cellaris/*.h)
if(NOT headers)
  message(FATAL_ERROR "No headers in ${include_dir}/cellaris")
endif()
foreach(header IN LISTS headers)
  file(STRINGS ${header} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${include_dir}/cellaris/${included})
      message(FATAL_ERROR "${header} includes ${included}, which is not installed")
    endif()
  endforeach()
endforeach()
