# The pack as an installable CMake package. Each library of the tree is
# exported; a consumer names the families it uses (Cellaris::DateEdit,
# Cellaris::Combos...) and gets their dependencies, Qt and SQLite included.
# Public headers are installed flat under include/cellaris, so a consumer
# writes #include <cellaris/DatEdit.h>.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CELLARIS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Cellaris)
# The families a consumer asks for by name; the other exported libraries are
# what they are built from.
set(CELLARIS_FAMILIES Platform GridHost Combos DBCombos DateEdit Image CheckBox)

# cellaris_library(<target> <ExportName>): the target's folder is its include
# folder in the tree; installed, its headers sit in include/cellaris. Headers
# named *Internal.h stay private.
function(cellaris_library target export_name)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # Installed beside other packages' libraries, the files carry the pack's name.
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name} OUTPUT_NAME cellaris_${target})
  add_library(Cellaris::${export_name} ALIAS ${target})
  get_target_property(sources ${target} SOURCES)
  set(headers)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$" AND NOT source MATCHES "Internal\\.h$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND headers ${source})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY CELLARIS_EXPORTED_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY CELLARIS_PUBLIC_HEADERS ${headers})
endfunction()

# Called once every unit has been added.
function(cellaris_install_package)
  if(CELLARIS_EXCLUDE)
    message(STATUS "Cellaris: units left out (${CELLARIS_EXCLUDE}), so no install package")
    return()
  endif()
  # The whole class library as one name.
  add_library(cellaris_platform INTERFACE)
  # The headers are C++20; a consumer compiles with it without asking.
  target_compile_features(platform_core PUBLIC cxx_std_20)
  target_link_libraries(cellaris_platform INTERFACE
    platform_core platform_graphics platform_controls platform_stdctrls
    platform_grids platform_engine platform_db platform_dbctrls)
  set_target_properties(cellaris_platform PROPERTIES EXPORT_NAME Platform)
  add_library(Cellaris::Platform ALIAS cellaris_platform)

  get_property(targets GLOBAL PROPERTY CELLARIS_EXPORTED_TARGETS)
  get_property(headers GLOBAL PROPERTY CELLARIS_PUBLIC_HEADERS)
  set_property(GLOBAL PROPERTY CELLARIS_INSTALLED_HEADERS ${headers})
  install(TARGETS ${targets} cellaris_platform EXPORT CellarisTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cellaris)
  install(EXPORT CellarisTargets NAMESPACE Cellaris:: DESTINATION ${CELLARIS_CMAKE_DIR})

  # Each public header compiles on its own: one translation unit per header,
  # the header included first (only whether it compiles matters). Checked in
  # the plain build; the sanitizer build would only compile the same again.
  if(CELLARIS_TESTS AND NOT CELLARIS_SANITIZE AND NOT CELLARIS_FUZZ)
    set(units)
    foreach(header IN LISTS headers)
      cmake_path(GET header STEM name)
      set(unit ${PROJECT_BINARY_DIR}/header_check/${name}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${name}.h\"\n")
      list(APPEND units ${unit})
    endforeach()
    add_library(cellaris_header_check OBJECT ${units})
    set_target_properties(cellaris_header_check PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_compile_options(cellaris_header_check PRIVATE -O0 -g0)
    target_link_libraries(cellaris_header_check PRIVATE ${targets})
  endif()

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CellarisConfig.cmake.in
    ${PROJECT_BINARY_DIR}/CellarisConfig.cmake INSTALL_DESTINATION ${CELLARIS_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/CellarisConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/CellarisConfig.cmake
                ${PROJECT_BINARY_DIR}/CellarisConfigVersion.cmake
          DESTINATION ${CELLARIS_CMAKE_DIR})
endfunction()
