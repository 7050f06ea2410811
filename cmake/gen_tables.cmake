# Generates the C++ source of the built-in segment tables.
#
#   cmake -DDATA_DIR=<dir> -DNAMES=<name>,<name>,... -DOUTPUT=<file.cpp> -P gen_tables.cmake
#
# Reads <DATA_DIR>/<name>.txt for every name, in the order given, which is the
# order of all_tables. Each file holds one segment definition a line, such as
#   BGM++A3:A3:A3:A35+A35+A3+A3'
# The generated source defines every distinct definition text once, as a
# character array shared by all tables that hold it, and one table per file
# whose entries are sorted by tag index (first letter lowest). It also gives
# every tag that some table holds a one-byte slot (tag_slots) and every table
# its definitions by slot (slot_tables), so that the lookup is two array reads.
# Everything is constant data: nothing runs or allocates at start-up.

cmake_minimum_required(VERSION 3.20)

foreach(_var DATA_DIR NAMES OUTPUT)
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

set(_definitions "")   # C++ text: one array per distinct definition
set(_entries "")       # C++ text: one entry array per table
set(_tables "")        # C++ text: the Table objects
set(_pointers "")      # C++ text: the elements of all_tables
set(_table_count 0)
set(_all_keys "")      # "padded index|index" of every tag some table holds
set(_slot_inits "")    # C++ text: the elements of slot_tables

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
      set(_def "def_${_tag}_${_serial_${_tag}}")
      set(_def_${_hash} "${_def}")
      cxx_literal("${_line}" _literal)
      string(APPEND _definitions "constexpr char ${_def}[] =${_literal};\n")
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
if(_tag_count GREATER 255)
  message(FATAL_ERROR "gen_tables.cmake: ${_tag_count} distinct tags do not fit the one-byte slots")
endif()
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
// Entries of each table, sorted by tag index.
${_entries}// Every tag that some table holds, by tag index; its slot is its position plus 1.
constexpr int tag_indexes[] = {${_tag_list}};

constexpr TagSlots make_tag_slots() {
    TagSlots t{};
    int slot = 0;
    for (int index : tag_indexes) t.slot[index] = static_cast<unsigned char>(++slot);
    return t;
}

constexpr TagSlots tag_slot_map = make_tag_slots();

template <std::size_t N>
constexpr SlotTable slots_of(const Entry (&entries)[N]) {
    SlotTable s{};
    for (const Entry& e : entries) s.definition[tag_slot_map.slot[e.index]] = e.definition;
    return s;
}

}  // namespace

constinit const TagSlots tag_slots = tag_slot_map;

${_tables}
constinit const Table* const all_tables[${_table_count}] = {
${_pointers}};

constinit const SlotTable slot_tables[${_table_count}] = {
${_slot_inits}};

}  // namespace morvad::directory
")

file(WRITE "${OUTPUT}.tmp" "${_out}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
