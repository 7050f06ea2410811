// Segment definition files: one definition a line ("DTM++A3:A35:A3'"), blank
// lines, "#" comment lines and, where allowed, "[NAME]" lines that begin a
// section. The built-in tables and -T files are read with this code; it uses
// nothing of the tables themselves.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace morvad::directory {

inline constexpr int MAX_FIELD_WIDTH = 16384;

// The longest line a definition may be (its line end removed) and the largest
// -T file: 1 MiB and 16 MiB.
inline constexpr std::size_t MAX_DEFINITION_LINE = std::size_t{1} << 20;
inline constexpr std::size_t MAX_DEFINITION_FILE = std::size_t{16} << 20;

// Whether a line (its line end removed) is a segment definition: three letters
// A to Z, "++", fields of a type letter (A a N n) and a width of 1 to 16384
// without leading zeros joined by "+" and ":", and "'" at the end.
bool definition_line(const char* line, std::size_t n);

// One definition of a file, in file order.
struct FileDefinition {
    std::string section;  // the section's name, blanks trimmed and upper case; empty outside sections
    int lineno;
    std::string text;
};

// The first fault of a file.
struct DefinitionError {
    enum Kind { NONE, NOT_A_DEFINITION, TWICE, UNKNOWN_SECTION } kind = NONE;
    int lineno = 0;
    std::string what;  // the tag defined twice, the section name as written
};

// Whether a section name (blanks trimmed, upper case) names a release.
using SectionCheck = std::function<bool(const std::string&)>;

// Reads the bytes of a file. Without `sections` a section line is not a
// definition; a line longer than MAX_DEFINITION_LINE is none either. Returns false with the first fault; a tag defined twice in one
// section is one.
bool read_definitions(const std::string& bytes, const SectionCheck* sections, std::vector<FileDefinition>& out,
                      DefinitionError& error);

enum class FileRead { OK, CANNOT_OPEN, TOO_LARGE };

// The whole file, if it holds at most `limit` bytes; reading stops at the
// limit, so a device without end (/dev/zero) is refused at once.
FileRead read_file_within(const char* path, std::size_t limit, std::string& bytes);

// The whole file; false when it cannot be opened or read.
bool read_whole_file(const char* path, std::string& bytes);

// The message for a fault of the file at `path`, with its line end; the
// bytes of the file it quotes are shown as shown() writes them.
std::string definition_error_message(const char* path, const DefinitionError& error);

// The message for a file that cannot be opened, with its line end.
std::string open_error_message(const char* path);

// The message for a file larger than MAX_DEFINITION_FILE, with its line end.
std::string too_large_message(const char* path);

}  // namespace morvad::directory
