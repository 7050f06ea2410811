# Segment tables: C++ source generated from data/directories/*.txt.
#
# Sets
#   MORVAD_TABLE_SOURCES     the generated source, to be compiled into the program
#   MORVAD_TABLE_DATA_DIR    the directory that holds the data files
#
# The generator is a CMake script run with `cmake -P`, so no host tool has to
# be built and cross builds need nothing extra. The custom command lives in the
# directory that includes this file: add MORVAD_TABLE_SOURCES to a target of
# that same directory.

get_filename_component(MORVAD_TABLE_DATA_DIR "${CMAKE_CURRENT_LIST_DIR}/../data/directories" ABSOLUTE)

# Order of the tables in all_tables; each name is also the data file's base name.
set(_morvad_table_names
  91.1 91.2 92.1 93.2 D.93A S.93A D.94A D.94B D.95A D.95B D.96A D.96B
  D.97A D.97B D.98A D.98B D.99A I.96B I.97A I.97B I.98A I.98B I.99A default)

set(_morvad_table_files "")
foreach(_name IN LISTS _morvad_table_names)
  list(APPEND _morvad_table_files "${MORVAD_TABLE_DATA_DIR}/${_name}.txt")
endforeach()

set(_morvad_table_script "${CMAKE_CURRENT_LIST_DIR}/gen_tables.cmake")
set(_morvad_table_output "${CMAKE_CURRENT_BINARY_DIR}/generated/directory_tables.cpp")
string(REPLACE ";" "," _morvad_table_names_arg "${_morvad_table_names}")

add_custom_command(
  OUTPUT "${_morvad_table_output}"
  COMMAND "${CMAKE_COMMAND}"
          "-DDATA_DIR=${MORVAD_TABLE_DATA_DIR}"
          "-DNAMES=${_morvad_table_names_arg}"
          "-DOUTPUT=${_morvad_table_output}"
          -P "${_morvad_table_script}"
  DEPENDS ${_morvad_table_files} "${_morvad_table_script}"
  COMMENT "Generating segment tables from data/directories"
  VERBATIM)

set(MORVAD_TABLE_SOURCES "${_morvad_table_output}")

unset(_name)
unset(_morvad_table_names)
unset(_morvad_table_names_arg)
unset(_morvad_table_files)
unset(_morvad_table_script)
unset(_morvad_table_output)
