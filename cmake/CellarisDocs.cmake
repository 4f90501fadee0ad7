# `make docs`: the reference of the public headers with Doxygen, into
# build/docs; the docs test runs the same and fails on its warnings.
find_package(Doxygen)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no docs target (scripts/setup.sh installs it)")
  return()
endif()
set(CELLARIS_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
get_property(doc_headers GLOBAL PROPERTY CELLARIS_PUBLIC_HEADERS)
list(JOIN doc_headers " \\\n    " CELLARIS_DOC_INPUT)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${CMAKE_BINARY_DIR}/Doxyfile @ONLY)
set(CELLARIS_DOCS_COMMAND ${CMAKE_COMMAND} -DDOXYGEN=${DOXYGEN_EXECUTABLE}
    -DDOXYFILE=${CMAKE_BINARY_DIR}/Doxyfile -DLOG=${CELLARIS_DOCS_DIR}/warnings.log
    -P ${PROJECT_SOURCE_DIR}/cmake/CheckDocs.cmake)
add_custom_target(docs COMMAND ${CMAKE_COMMAND} -E make_directory ${CELLARIS_DOCS_DIR}
                  COMMAND ${CELLARIS_DOCS_COMMAND}
                  COMMENT "Reference documentation into ${CELLARIS_DOCS_DIR}/html" VERBATIM)
if(CELLARIS_TESTS)
  add_test(NAME docs_public_headers COMMAND ${CELLARIS_DOCS_COMMAND})
endif()
