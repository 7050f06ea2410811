# Generates the C++ source of the built-in segment tables and of the release
# registry.
#
#   cmake -DDATA_DIR=<dir> -DNAMES=<name>,<name>,... -DOUTPUT=<file.cpp>
#         -DHEADER_DIR=<dir> -P gen_tables.cmake
#
# Reads <DATA_DIR>/<name>.txt for every name. Each file holds one segment
# definition a line, such as
#   BGM++A3:A3:A3:A35+A35+A3+A3'
# The generated source defines every distinct definition text once, as a
# character array shared by all tables that hold it and numbered from 1 in
# `definitions`, and one table per file whose entries (tag index, definition
# number) are sorted by tag index (first letter lowest). It also gives every
# tag that some table holds a slot (tag_slots) and every table its definition
# numbers by slot (slot_tables), so that the lookup is three array reads.
# Tables hold numbers, not pointers: a position-independent program would
# otherwise carry a relocation for every entry and slot.
# Everything is constant data: nothing runs or allocates at start-up.
#
# The releases come from the file names: "91.1" (code 911), "D.96A" (code
# 96A), "S.93A" (the S version of 93A, sharing its directory code) and
# "I.97B" (the interactive table of 97B); "default" is the default table.
# Their order is the calendar: 91.1 < 91.2 < 92.1 < 93.2 < D.93A < S.93A
# < D.94A < ... < D.99A < D.99B < D.00A < ... (two-digit years from 90 on are
# 19xx, the others 20xx). <DATA_DIR>/registry.cfg names the last release known
# without -X and the lines of the directory list.
#
# all_tables holds, in this order: the releases known without -X, their
# interactive tables, the default table, then the later releases and their
# interactive tables. <HEADER_DIR>/table_names.hpp declares them;
# <HEADER_DIR>/registry_data.hpp holds the registry.

cmake_minimum_required(VERSION 3.20)

foreach(_var DATA_DIR NAMES OUTPUT HEADER_DIR)
  if(NOT DEFINED ${_var} OR "${${_var}}" STREQUAL "")
    message(FATAL_ERROR "gen_tables.cmake: -D${_var}=... is required")
  endif()
endforeach()

# Longest piece of a string literal; longer definitions are written as
# adjacent literals, since some compilers limit the length of one literal.
set(PIECE 2000)

string(REPLACE "," ";" _names "${NAMES}")

# "91.1" -> dir911, "D.93A" -> dirD_93A, "default" -> default_table
function(table_identifier name out)
  if(name STREQUAL "default")
    set(id "default_table")
  elseif(name MATCHES "^([A-Z])\\.([0-9A-Z]+)$")
    set(id "dir${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
  elseif(name MATCHES "^([0-9]+)\\.([0-9]+)$")
    set(id "dir${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  else()
    message(FATAL_ERROR "gen_tables.cmake: no table name for data file '${name}.txt'")
  endif()
  set(${out} "${id}" PARENT_SCOPE)
endfunction()

# Stops the build with the file, the line and what is wrong with it.
function(reject file lineno line why)
  string(LENGTH "${line}" len)
  if(len GREATER 80)
    string(SUBSTRING "${line}" 0 80 line)
    string(APPEND line "...")
  endif()
  message(FATAL_ERROR "${file}:${lineno}: ${why}: \"${line}\"")
endfunction()

# Checks one line: a tag of three upper-case letters, "+", then one or more
# elements, each "+" and components joined by ":", each component a type
# letter A, a, N or n with a decimal width, and "'" at the end.
function(check_definition file lineno line)
  string(LENGTH "${line}" len)
  if(len EQUAL 0)
    reject("${file}" ${lineno} "${line}" "empty line")
  endif()
  string(SUBSTRING "${line}" 0 3 tag)
  if(NOT tag MATCHES "^[A-Z][A-Z][A-Z]$")
    reject("${file}" ${lineno} "${line}" "the tag is not three upper-case letters")
  endif()
  if(len LESS 5)
    reject("${file}" ${lineno} "${line}" "the tag is not followed by \"++\"")
  endif()
  string(SUBSTRING "${line}" 3 2 plus)
  if(NOT plus STREQUAL "++")
    reject("${file}" ${lineno} "${line}" "the tag is not followed by \"++\"")
  endif()
  math(EXPR last "${len} - 1")
  string(SUBSTRING "${line}" ${last} 1 end)
  if(NOT end STREQUAL "'")
    reject("${file}" ${lineno} "${line}" "the definition does not end with \"'\"")
  endif()
  # The elements: "+" and the first component, then ":" and each further one.
  # Each component becomes X, each "+X" or ":X" becomes P; a well-formed list
  # leaves nothing but P, and it starts with "+" (checked above).
  math(EXPR body_len "${len} - 5")
  string(SUBSTRING "${line}" 4 ${body_len} body)
  string(REGEX REPLACE "[AaNn][0-9]+" "X" body "${body}")
  string(REPLACE "+X" "P" body "${body}")
  string(REPLACE ":X" "P" body "${body}")
  string(REPLACE "P" "" body "${body}")
  if(NOT body STREQUAL "")
    reject("${file}" ${lineno} "${line}"
      "malformed element list (expected +T<width> and :T<width> with T one of A a N n)")
  endif()
endfunction()

# Tag index: (T0 - 65) + 32 * (T1 - 65) + 1024 * (T2 - 65).
function(tag_index tag out)
  string(HEX "${tag}" hex)
  string(SUBSTRING "${hex}" 0 2 c0)
  string(SUBSTRING "${hex}" 2 2 c1)
  string(SUBSTRING "${hex}" 4 2 c2)
  math(EXPR index "(0x${c0} - 65) + 32 * (0x${c1} - 65) + 1024 * (0x${c2} - 65)")
  set(${out} ${index} PARENT_SCOPE)
endfunction()

# A C++ string literal for a definition, after " " or, when it is cut into
# pieces of at most PIECE characters, one piece a line. A well-formed
# definition has no character that needs an escape.
function(cxx_literal text out)
  string(LENGTH "${text}" len)
  if(len LESS_EQUAL PIECE)
    set(${out} " \"${text}\"" PARENT_SCOPE)
    return()
  endif()
  set(result "")
  set(pos 0)
  while(pos LESS len)
    string(SUBSTRING "${text}" ${pos} ${PIECE} piece)
    string(APPEND result "\n    \"${piece}\"")
    math(EXPR pos "${pos} + ${PIECE}")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# --- The releases, from the file names -------------------------------------

# Sort key of a name: four-digit year, position in the year (1, 2 for "91.1",
# "91.2"; 5 and up for the letters A, B, ...), then D before S.
# Sets <out>_key, <out>_kind (release, version, interactive, default) and
# <out>_code.
function(classify name out)
  if(name STREQUAL "default")
    set(${out}_kind "default" PARENT_SCOPE)
    return()
  endif()
  if(name MATCHES "^([0-9][0-9])\\.([0-9])$")
    set(year "${CMAKE_MATCH_1}")
    set(pos "0${CMAKE_MATCH_2}")
    set(kind "release")
    set(order 0)
    set(code "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  elseif(name MATCHES "^([DSI])\\.([0-9][0-9])([A-Z])$")
    set(year "${CMAKE_MATCH_2}")
    set(code "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
    string(HEX "${CMAKE_MATCH_3}" letter)
    math(EXPR pos "0x${letter} - 65 + 5")
    if(pos LESS 10)
      set(pos "0${pos}")
    endif()
    if(CMAKE_MATCH_1 STREQUAL "D")
      set(kind "release")
      set(order 0)
    elseif(CMAKE_MATCH_1 STREQUAL "S")
      set(kind "version")
      set(order 1)
    else()
      set(kind "interactive")
      set(order 2)
    endif()
  else()
    message(FATAL_ERROR "gen_tables.cmake: '${name}.txt' names no release (91.1, D.96A, S.93A, I.97B or default)")
  endif()
  if(year GREATER_EQUAL 90)
    set(year "19${year}")
  else()
    set(year "20${year}")
  endif()
  set(${out}_key "${year}${pos}${order}" PARENT_SCOPE)
  set(${out}_kind "${kind}" PARENT_SCOPE)
  set(${out}_code "${code}" PARENT_SCOPE)
endfunction()

# registry.cfg: "on-request-after NAME" and "list-lines YEAR ...".
set(_config "${DATA_DIR}/registry.cfg")
if(NOT EXISTS "${_config}")
  message(FATAL_ERROR "gen_tables.cmake: ${_config} not found")
endif()
file(STRINGS "${_config}" _config_lines)
set(_last_built_in "")
set(_list_lines "")
foreach(_line IN LISTS _config_lines)
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  elseif(_line MATCHES "^on-request-after[ \t]+([^ \t]+)[ \t]*$")
    set(_last_built_in "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^list-lines[ \t]+([0-9 \t]+)$")
    string(REGEX REPLACE "[ \t]+" ";" _list_lines "${CMAKE_MATCH_1}")
    list(REMOVE_ITEM _list_lines "")
  else()
    message(FATAL_ERROR "${_config}: cannot read \"${_line}\"")
  endif()
endforeach()
list(FIND _names "${_last_built_in}" _found)
if(_last_built_in STREQUAL "" OR _found EQUAL -1)
  message(FATAL_ERROR "${_config}: on-request-after must name a release that has a table file")
endif()
classify("${_last_built_in}" _boundary)
if(NOT _boundary_kind STREQUAL "release")
  message(FATAL_ERROR "${_config}: on-request-after must name a D. release or a release like 91.1")
endif()

set(_keyed_names "")
set(_has_default FALSE)
foreach(_name IN LISTS _names)
  classify("${_name}" _c)
  if(_c_kind STREQUAL "default")
    set(_has_default TRUE)
  else()
    list(APPEND _keyed_names "${_c_key}|${_name}")
  endif()
endforeach()
if(NOT _has_default)
  message(FATAL_ERROR "gen_tables.cmake: no default.txt in ${DATA_DIR}")
endif()
list(SORT _keyed_names)

# Registry names (releases and S. versions) and interactive tables, each split
# into those known without -X and the later ones.
set(_early_releases "")
set(_later_releases "")
set(_early_interactive "")
set(_later_interactive "")
foreach(_item IN LISTS _keyed_names)
  string(REPLACE "|" ";" _parts "${_item}")
  list(GET _parts 0 _key)
  list(GET _parts 1 _name)
  classify("${_name}" _c)
  string(SUBSTRING "${_key}" 0 6 _key_code)
  string(SUBSTRING "${_boundary_key}" 0 6 _boundary_code)
  if(_key_code LESS_EQUAL _boundary_code)
    set(_part "early")
  else()
    set(_part "later")
  endif()
  if(_c_kind STREQUAL "interactive")
    list(APPEND _${_part}_interactive "${_name}")
  else()
    list(APPEND _${_part}_releases "${_name}")
  endif()
  set(_code_of_${_name} "${_c_code}")
  set(_kind_of_${_name} "${_c_kind}")
  string(SUBSTRING "${_key}" 0 4 _year_of_${_name})
endforeach()

# The order of all_tables.
set(_ordered ${_early_releases} ${_early_interactive} default ${_later_releases} ${_later_interactive})
set(_number 0)
foreach(_name IN LISTS _ordered)
  set(_table_number_${_name} ${_number})
  math(EXPR _number "${_number} + 1")
endforeach()
set(_names ${_ordered})

set(_definitions "")   # C++ text: one array per distinct definition
set(_entries "")       # C++ text: one entry array per table
set(_tables "")        # C++ text: the Table objects
set(_pointers "")      # C++ text: the elements of all_tables
set(_table_count 0)
set(_all_keys "")      # "padded index|index" of every tag some table holds
set(_slot_inits "")    # C++ text: the elements of slot_tables
set(_definition_count 0)  # distinct definition texts so far; each is numbered from 1
set(_definition_list "")  # C++ text: the elements of definitions

foreach(_name IN LISTS _names)
  set(_file "${DATA_DIR}/${_name}.txt")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "gen_tables.cmake: data file not found: ${_file}")
  endif()
  table_identifier("${_name}" _id)

  file(READ "${_file}" _content)
  if(_content MATCHES ";")
    message(FATAL_ERROR "${_file}: the character ';' cannot occur in a segment definition")
  endif()
  string(REPLACE "\r\n" "\n" _content "${_content}")
  string(REGEX REPLACE "\n$" "" _content "${_content}")
  if(_content STREQUAL "")
    message(FATAL_ERROR "${_file}: no segment definitions")
  endif()
  string(REPLACE "\n" ";" _lines "${_content}")

  set(_seen_tags "")
  set(_keyed "")
  set(_lineno 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _lineno "${_lineno} + 1")
    check_definition("${_file}" ${_lineno} "${_line}")
    string(SUBSTRING "${_line}" 0 3 _tag)
    list(FIND _seen_tags "${_tag}" _found)
    if(NOT _found EQUAL -1)
      reject("${_file}" ${_lineno} "${_line}" "the tag ${_tag} occurs more than once in this file")
    endif()
    list(APPEND _seen_tags "${_tag}")

    # One array per distinct text, named after its tag and a serial number.
    string(SHA256 _hash "${_line}")
    if(DEFINED _def_${_hash})
      set(_def "${_def_${_hash}}")
    else()
      if(NOT DEFINED _serial_${_tag})
        set(_serial_${_tag} 0)
      endif()
      math(EXPR _serial_${_tag} "${_serial_${_tag}} + 1")
      math(EXPR _definition_count "${_definition_count} + 1")
      set(_def "${_definition_count}")
      set(_def_${_hash} "${_def}")
      cxx_literal("${_line}" _literal)
      string(APPEND _definitions "constexpr char def_${_tag}_${_serial_${_tag}}[] =${_literal};\n")
      string(APPEND _definition_list "    def_${_tag}_${_serial_${_tag}},\n")
    endif()

    tag_index("${_tag}" _index)
    string(LENGTH "${_index}" _digits)
    math(EXPR _padlen "5 - ${_digits}")
    string(REPEAT "0" ${_padlen} _pad)
    list(APPEND _keyed "${_pad}${_index}|${_index}|${_def}")
    list(APPEND _all_keys "${_pad}${_index}|${_index}")
  endforeach()

  list(SORT _keyed)
  list(LENGTH _keyed _count)
  string(APPEND _entries "constexpr Entry entries_${_id}[] = {\n")
  foreach(_item IN LISTS _keyed)
    string(REPLACE "|" ";" _parts "${_item}")
    list(GET _parts 1 _index)
    list(GET _parts 2 _def)
    string(APPEND _entries "    {${_index}, ${_def}},\n")
  endforeach()
  string(APPEND _entries "};\n\n")
  string(APPEND _tables "constinit const Table ${_id} = {\"${_name}\", entries_${_id}, ${_count}};\n")
  string(APPEND _pointers "    &${_id},\n")
  string(APPEND _slot_inits "    slots_of(entries_${_id}),\n")
  math(EXPR _table_count "${_table_count} + 1")
endforeach()

# Every tag that some table holds gets a slot, 1 up, in tag index order.
list(REMOVE_DUPLICATES _all_keys)
list(SORT _all_keys)
list(LENGTH _all_keys _tag_count)
if(_definition_count GREATER_EQUAL 65536)
  message(FATAL_ERROR "gen_tables.cmake: ${_definition_count} distinct definitions do not fit a DefinitionNumber")
endif()
if(_tag_count LESS 256)
  set(_slot_type "std::uint8_t")
else()
  set(_slot_type "std::uint16_t")
endif()
math(EXPR _slot_count "${_tag_count} + 1")
set(_tag_list "")
foreach(_key IN LISTS _all_keys)
  string(REPLACE "|" ";" _parts "${_key}")
  list(GET _parts 1 _index)
  string(APPEND _tag_list "${_index}, ")
endforeach()

set(_out "// Generated by cmake/gen_tables.cmake from data/directories/*.txt. Do not edit.

#include \"directory/tables.hpp\"

#include \"directory/lookup.hpp\"

namespace morvad::directory {

namespace {

// Segment definitions, each distinct text once.
${_definitions}
}  // namespace

// Every distinct definition by its number; number 0 is none.
constinit const char* const definitions[] = {
    nullptr,
${_definition_list}};

namespace {

// Entries of each table, sorted by tag index.
${_entries}// Every tag that some table holds, by tag index; its slot is its position plus 1.
constexpr int tag_indexes[] = {${_tag_list}};

constexpr TagSlots make_tag_slots() {
    TagSlots t{};
    int slot = 0;
    for (int index : tag_indexes) t.slot[index] = static_cast<TagSlot>(++slot);
    return t;
}

constexpr TagSlots tag_slot_map = make_tag_slots();

template <std::size_t N>
constexpr SlotTable slots_of(const Entry (&entries)[N]) {
    SlotTable s{};
    for (const Entry& e : entries) s.definition[tag_slot_map.slot[e.index]] = e.number;
    return s;
}

}  // namespace

constinit const TagSlots tag_slots = tag_slot_map;

${_tables}
constinit const Table* const all_tables[TABLE_COUNT] = {
${_pointers}};

constinit const SlotTable slot_tables[TABLE_COUNT] = {
${_slot_inits}};

}  // namespace morvad::directory
")

# table_names.hpp: every table by name, all_tables and the slot sizes.
set(_declarations "")
foreach(_name IN LISTS _names)
  table_identifier("${_name}" _id)
  string(APPEND _declarations "extern const Table ${_id};\n")
endforeach()
list(LENGTH _early_releases _n_early_releases)
list(LENGTH _early_interactive _n_early_interactive)
math(EXPR _n_early_tables "${_n_early_releases} + ${_n_early_interactive} + 1")
set(_names_header "// Generated by cmake/gen_tables.cmake from data/directories/*.txt. Do not edit.
// Included by directory/tables.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvad::directory {

struct Table;

${_declarations}
// Every table above: the releases known without -X, their interactive tables
// and the default table (the first EARLY_TABLES), then the later releases and
// their interactive tables.
inline constexpr std::size_t TABLE_COUNT = ${_table_count};
inline constexpr std::size_t EARLY_TABLES = ${_n_early_tables};
extern const Table* const all_tables[TABLE_COUNT];

// Slots of the lookup: one for every tag that some table holds, and 0.
using TagSlot = ${_slot_type};
inline constexpr int TAG_SLOTS = ${_slot_count};

}  // namespace morvad::directory
")

# registry_data.hpp: registry names, directory codes and their tables.
set(_registry "")
set(_codes "")
set(_release_tables "    -1,\n")
set(_version_tables "    -1,\n")
set(_interactive_tables "    -1,\n")
set(_code_count 0)
set(_code_list "")
set(_early_names 0)
set(_early_codes 0)
foreach(_name IN LISTS _early_releases _later_releases)
  set(_code "${_code_of_${_name}}")
  if(NOT DEFINED _directory_code_${_code})
    if(NOT _kind_of_${_name} STREQUAL "release")
      message(FATAL_ERROR "gen_tables.cmake: ${_name}.txt has no D. release of code ${_code}")
    endif()
    math(EXPR _code_count "${_code_count} + 1")
    set(_directory_code_${_code} ${_code_count})
    list(APPEND _code_list "${_code}")
  endif()
  if(_kind_of_${_name} STREQUAL "version")
    set(_version_table_${_code} ${_table_number_${_name}})
  else()
    set(_release_table_${_code} ${_table_number_${_name}})
  endif()
  string(APPEND _registry "    {\"${_name}\", \"${_code}\"},\n")
  list(FIND _early_releases "${_name}" _found)
  if(NOT _found EQUAL -1)
    math(EXPR _early_names "${_early_names} + 1")
    set(_early_codes ${_code_count})
  endif()
endforeach()
foreach(_name IN LISTS _early_interactive _later_interactive)
  set(_code "${_code_of_${_name}}")
  if(NOT DEFINED _directory_code_${_code})
    message(FATAL_ERROR "gen_tables.cmake: ${_name}.txt has no D. release of code ${_code}")
  endif()
  set(_interactive_table_${_code} ${_table_number_${_name}})
endforeach()
foreach(_code IN LISTS _code_list)
  string(APPEND _codes "    \"${_code}\",\n")
  string(APPEND _release_tables "    ${_release_table_${_code}},  // ${_code}\n")
  foreach(_what version interactive)
    if(DEFINED _${_what}_table_${_code})
      string(APPEND _${_what}_tables "    ${_${_what}_table_${_code}},  // ${_code}\n")
    else()
      string(APPEND _${_what}_tables "    -1,\n")
    endif()
  endforeach()
endforeach()
math(EXPR _code_slots "${_code_count} + 1")

# The directory list: the names known without -X, each D. release followed by
# its interactive table; a line begins with the first release of each year of
# list-lines. nullptr ends a line.
set(_list "    ")
set(_line_year "")
foreach(_name IN LISTS _early_releases)
  set(_year "${_year_of_${_name}}")
  string(SUBSTRING "${_year}" 2 2 _yy)
  if(NOT _year STREQUAL _line_year AND NOT _line_year STREQUAL "")
    list(FIND _list_lines "${_yy}" _found)
    if(NOT _found EQUAL -1)
      string(APPEND _list "nullptr,\n    ")
    endif()
  endif()
  set(_line_year "${_year}")
  string(APPEND _list "\"${_name}\", ")
  set(_i "I.${_code_of_${_name}}")
  if(_kind_of_${_name} STREQUAL "release" AND DEFINED _table_number_${_i})
    string(APPEND _list "\"${_i}\", ")
  endif()
endforeach()
string(APPEND _list "nullptr,\n")

set(_registry_header "// Generated by cmake/gen_tables.cmake from data/directories. Do not edit.
// The release registry; included by directory/registry.cpp and directory/lookup.cpp.
#pragma once

namespace morvad::directory {

struct RegistryName {
    const char* name;  // as given with -D, \"D.96A\"
    const char* code;  // release code, \"96A\"
};

// In the order names are compared: the first EARLY_NAMES are known without
// -X, the others only with it. A name beginning with S. also selects the
// message version S.
inline constexpr RegistryName registry_names[] = {
${_registry}};
inline constexpr int EARLY_NAMES = ${_early_names};

// Directory code i (1 up) is release_codes[i - 1]; codes above EARLY_CODES
// are known only with -X.
inline constexpr const char* release_codes[] = {
${_codes}};
inline constexpr int RELEASE_CODES = ${_code_count};
inline constexpr int EARLY_CODES = ${_early_codes};

// By directory code (0: none), the number in all_tables of the release's
// table, of its table for message version S and of its interactive table
// (-1: none).
inline constexpr short release_table[${_code_slots}] = {
${_release_tables}};
inline constexpr short version_table[${_code_slots}] = {
${_version_tables}};
inline constexpr short interactive_table[${_code_slots}] = {
${_interactive_tables}};
inline constexpr short DEFAULT_TABLE = ${_table_number_default};

// The directory list written without arguments; nullptr ends a line.
inline constexpr const char* directory_list[] = {
${_list}};

}  // namespace morvad::directory
")

file(MAKE_DIRECTORY "${HEADER_DIR}/directory")
foreach(_pair "table_names.hpp|_names_header" "registry_data.hpp|_registry_header")
  string(REPLACE "|" ";" _pair "${_pair}")
  list(GET _pair 0 _file)
  list(GET _pair 1 _var)
  file(WRITE "${HEADER_DIR}/directory/${_file}.tmp" "${${_var}}")
  file(RENAME "${HEADER_DIR}/directory/${_file}.tmp" "${HEADER_DIR}/directory/${_file}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${_out}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
