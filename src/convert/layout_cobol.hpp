// The columns of the uncompressed form as a COBOL copybook: one 01 record
// per segment definition, in fixed reference format.
#pragma once

#include <string>

#include "convert/layout_select.hpp"

namespace morvad::convert {

// Appends one data description entry in fixed reference format: the level
// number at column 8 (01), 12 (05), 16 (10), 20 (15), the name, the clause
// words (a picture, "OCCURS 8", or none for a group) and the period. Where a
// word would pass column 72 it goes on the next line, four columns further in.
void cobol_entry(std::string& out, int level, const std::string& name, const std::string& clause);

// Entries a caller puts at the front of every record, right after its 01
// line, written with cobol_entry: called with the record's tag (three
// upper-case letters).
using CobolLeading = void (*)(std::string& out, const char* tag);

// The leading entries of -g: the context in front of every line as the group
// TAG-CTX (TAG-MSG, TAG-SEG, TAG-STATE, TAG-ENTRY, TAG-DEPTH, then TAG-LEVEL
// OCCURS 8 of TAG-SG and TAG-OCC).
void cobol_context(std::string& out, const char* tag);

// Appends the copybook of the chosen definitions: the comment lines (the
// release, `writer` as the program and version that wrote it, how the fields
// are held), then one record per tag, a tag given twice written once:
// "01 TAG-REC.", "05 TAG-TAG PIC X(3).", then "05 TAG-Eee-Ccc PIC X(width)."
// per field (two digits, three where the record's count passes 99), each
// after a comment line with the field's id, format, status and name.
void layout_cobol(const LayoutChoice& choice, const char* writer, std::string& out, CobolLeading leading = nullptr);

}  // namespace morvad::convert
