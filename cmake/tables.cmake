# Segment tables: C++ source generated from data/directories/*.txt.
#
# Sets
#   MORVAD_TABLE_SOURCES     the generated source and headers, to be compiled into the program
#   MORVAD_TABLE_INCLUDE_DIR the folder of the generated headers (directory/*.hpp)
#   MORVAD_TABLE_DATA_DIR    the directory that holds the data files
#
# The generator is tools/gen_tables.cpp, a program built first that reads the
# data with the reader of -T files (src/directory/definition_file.cpp). It has
# to run on the build host: a cross build builds it with the host compiler
# (tools/CMakeLists.txt), or takes a ready one from -DMORVAD_TABLEGEN=<path>.
# The custom command lives in the directory that includes this file: add
# MORVAD_TABLE_SOURCES to a target of that same directory.

get_filename_component(MORVAD_TABLE_DATA_DIR "${CMAKE_CURRENT_LIST_DIR}/../data/directories" ABSOLUTE)
get_filename_component(_morvad_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Every table file; the generator derives the releases and their order from
# the names (see tools/gen_tables.cpp), so a new release is just a new file.
file(GLOB _morvad_table_files CONFIGURE_DEPENDS "${MORVAD_TABLE_DATA_DIR}/*.txt")
set(_morvad_table_names "")
foreach(_file IN LISTS _morvad_table_files)
  get_filename_component(_name "${_file}" NAME)
  string(REGEX REPLACE "\\.txt$" "" _name "${_name}")
  list(APPEND _morvad_table_names "${_name}")
endforeach()

set(MORVAD_TABLEGEN "" CACHE FILEPATH "gen_tables built for the build host (cross builds; empty: build it)")
set(_morvad_tablegen_sources "${_morvad_root}/tools/gen_tables.cpp"
  "${_morvad_root}/tools/gen_fields.cpp" "${_morvad_root}/tools/gen_fields.hpp"
  "${_morvad_root}/src/directory/definition_file.cpp" "${_morvad_root}/src/directory/definition_file.hpp"
  "${_morvad_root}/src/directory/release_name.hpp" "${_morvad_root}/src/directory/tag_index.hpp")
if(MORVAD_TABLEGEN)
  set(_morvad_tablegen "${MORVAD_TABLEGEN}")
  set(_morvad_tablegen_depends "${MORVAD_TABLEGEN}")
elseif(CMAKE_CROSSCOMPILING)
  # A build of its own with the host's default compiler, no toolchain file.
  include(ExternalProject)
  set(_morvad_host_dir "${CMAKE_CURRENT_BINARY_DIR}/host-tablegen")
  set(_morvad_tablegen "${_morvad_host_dir}/gen_tables${CMAKE_HOST_EXECUTABLE_SUFFIX}")
  ExternalProject_Add(morvad_host_tablegen
    SOURCE_DIR "${_morvad_root}/tools"
    BINARY_DIR "${_morvad_host_dir}"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${_morvad_tablegen}")
  set(_morvad_tablegen_depends morvad_host_tablegen ${_morvad_tablegen_sources})
else()
  add_executable(morvad_gen_tables ${_morvad_tablegen_sources})
  target_include_directories(morvad_gen_tables PRIVATE "${_morvad_root}/src")
  target_compile_options(morvad_gen_tables PRIVATE ${MORVAD_WARNINGS})
  set(_morvad_tablegen "$<TARGET_FILE:morvad_gen_tables>")
  set(_morvad_tablegen_depends morvad_gen_tables)
endif()

set(MORVAD_TABLE_INCLUDE_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
set(_morvad_table_output "${MORVAD_TABLE_INCLUDE_DIR}/directory_tables.cpp")
# The UN's facts of every field (data/fields/NAME.txt next to table NAME; a
# table without a file has none), read by the same run of the generator.
get_filename_component(_morvad_fields_dir "${_morvad_root}/data/fields" ABSOLUTE)
file(GLOB _morvad_fields_files CONFIGURE_DEPENDS "${_morvad_fields_dir}/*.txt")
set(_morvad_facts_output "${MORVAD_TABLE_INCLUDE_DIR}/field_facts.cpp")
set(_morvad_table_headers
  "${MORVAD_TABLE_INCLUDE_DIR}/directory/table_names.hpp"
  "${MORVAD_TABLE_INCLUDE_DIR}/directory/registry_data.hpp")

add_custom_command(
  OUTPUT "${_morvad_table_output}" ${_morvad_table_headers} "${_morvad_facts_output}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${MORVAD_TABLE_INCLUDE_DIR}/directory"
  COMMAND "${_morvad_tablegen}" --fields "${_morvad_fields_dir}" "${_morvad_facts_output}"
          "${MORVAD_TABLE_DATA_DIR}" "${_morvad_table_output}" "${MORVAD_TABLE_INCLUDE_DIR}"
          ${_morvad_table_names}
  DEPENDS ${_morvad_table_files} "${MORVAD_TABLE_DATA_DIR}/registry.cfg" ${_morvad_fields_files}
          ${_morvad_tablegen_depends}
  COMMENT "Generating segment tables and field facts from data/directories and data/fields"
  VERBATIM)

# The message structures (data/messages/*.txt), by the same generator.
get_filename_component(MORVAD_MESSAGE_DATA_DIR "${_morvad_root}/data/messages" ABSOLUTE)
file(GLOB _morvad_message_files CONFIGURE_DEPENDS "${MORVAD_MESSAGE_DATA_DIR}/D.*.txt")
set(_morvad_message_names "")
foreach(_file IN LISTS _morvad_message_files)
  get_filename_component(_name "${_file}" NAME)
  string(REGEX REPLACE "\\.txt$" "" _name "${_name}")
  list(APPEND _morvad_message_names "${_name}")
endforeach()
set(_morvad_group_output "${MORVAD_TABLE_INCLUDE_DIR}/group_tables.cpp")
add_custom_command(
  OUTPUT "${_morvad_group_output}"
  COMMAND "${_morvad_tablegen}" --messages "${MORVAD_MESSAGE_DATA_DIR}" "${_morvad_group_output}"
          ${_morvad_message_names}
  DEPENDS ${_morvad_message_files} ${_morvad_tablegen_depends}
  COMMENT "Generating message structure tables from data/messages"
  VERBATIM)

set(MORVAD_TABLE_SOURCES "${_morvad_table_output}" ${_morvad_table_headers} "${_morvad_group_output}"
  "${_morvad_facts_output}")

unset(_name)
unset(_morvad_root)
unset(_morvad_host_dir)
unset(_morvad_table_names)
unset(_morvad_message_names)
unset(_morvad_message_files)
unset(_morvad_group_output)
unset(_morvad_table_files)
unset(_morvad_table_output)
unset(_morvad_fields_dir)
unset(_morvad_fields_files)
unset(_morvad_facts_output)
unset(_morvad_table_headers)
unset(_morvad_tablegen)
unset(_morvad_tablegen_depends)
unset(_morvad_tablegen_sources)
