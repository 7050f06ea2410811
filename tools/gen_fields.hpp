// The field facts of the table generator (tools/gen_tables.cpp): what the UN
// says about every field of every built-in definition, from
// data/fields/NAME.txt next to the table NAME (see data/fields/README.md).
//
//   gen_tables --fields FIELDS_DIR FACTS_OUTPUT DATA_DIR OUTPUT HEADER_DIR NAME...
//
// Each table's facts file is checked against the table's definitions, one
// line per field in line order; a table without a facts file has none (its
// fields are unknown). A field of letter N whose format is a fixed-length
// number (n and digits: n1, n6) gets the letter F in the generated definition
// text. FACTS_OUTPUT is the source of directory/field_facts.hpp's tables.
#pragma once

#include <string>
#include <vector>

#include "directory/definition_file.hpp"

namespace gen_fields {

// Takes "--fields FIELDS_DIR FACTS_OUTPUT" off the front of the arguments
// (argv[0] stays first); without it no facts are read or written.
void take_option(int& argc, char**& argv);

// Reads and checks the facts of table `name` (called for every table, in the
// order of all_tables) and marks its fixed-length numeric fields F in the
// texts of `defs`. Returns the fault's message, or "".
std::string take_table(const std::string& name, std::vector<morvad::directory::FileDefinition>& defs);

// The path and the text of FACTS_OUTPUT (the path is empty without
// --fields), or the fault's message.
struct Output {
    std::string path, text, fault;
};
Output source();

}  // namespace gen_fields
