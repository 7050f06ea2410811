# Segment tables: C++ source generated from data/directories/*.txt.
#
# Sets
#   MORVAD_TABLE_SOURCES     the generated source and headers, to be compiled into the program
#   MORVAD_TABLE_INCLUDE_DIR the folder of the generated headers (directory/*.hpp)
#   MORVAD_TABLE_DATA_DIR    the directory that holds the data files
#
# The generator is a CMake script run with `cmake -P`, so no host tool has to
# be built and cross builds need nothing extra. The custom command lives in the
# directory that includes this file: add MORVAD_TABLE_SOURCES to a target of
# that same directory.

get_filename_component(MORVAD_TABLE_DATA_DIR "${CMAKE_CURRENT_LIST_DIR}/../data/directories" ABSOLUTE)

# Every table file; the generator derives the releases and their order from
# the names (see gen_tables.cmake), so a new release is just a new file.
file(GLOB _morvad_table_files CONFIGURE_DEPENDS "${MORVAD_TABLE_DATA_DIR}/*.txt")
set(_morvad_table_names "")
foreach(_file IN LISTS _morvad_table_files)
  get_filename_component(_name "${_file}" NAME)
  string(REGEX REPLACE "\\.txt$" "" _name "${_name}")
  list(APPEND _morvad_table_names "${_name}")
endforeach()

set(_morvad_table_script "${CMAKE_CURRENT_LIST_DIR}/gen_tables.cmake")
set(MORVAD_TABLE_INCLUDE_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
set(_morvad_table_output "${MORVAD_TABLE_INCLUDE_DIR}/directory_tables.cpp")
set(_morvad_table_headers
  "${MORVAD_TABLE_INCLUDE_DIR}/directory/table_names.hpp"
  "${MORVAD_TABLE_INCLUDE_DIR}/directory/registry_data.hpp")
string(REPLACE ";" "," _morvad_table_names_arg "${_morvad_table_names}")

add_custom_command(
  OUTPUT "${_morvad_table_output}" ${_morvad_table_headers}
  COMMAND "${CMAKE_COMMAND}"
          "-DDATA_DIR=${MORVAD_TABLE_DATA_DIR}"
          "-DNAMES=${_morvad_table_names_arg}"
          "-DOUTPUT=${_morvad_table_output}"
          "-DHEADER_DIR=${MORVAD_TABLE_INCLUDE_DIR}"
          -P "${_morvad_table_script}"
  DEPENDS ${_morvad_table_files} "${MORVAD_TABLE_DATA_DIR}/registry.cfg" "${_morvad_table_script}"
  COMMENT "Generating segment tables from data/directories"
  VERBATIM)

set(MORVAD_TABLE_SOURCES "${_morvad_table_output}" ${_morvad_table_headers})

unset(_name)
unset(_morvad_table_names)
unset(_morvad_table_names_arg)
unset(_morvad_table_files)
unset(_morvad_table_script)
unset(_morvad_table_output)
unset(_morvad_table_headers)
