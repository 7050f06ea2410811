// Case files of the end-to-end suite: the format is described in README.md.
#pragma once

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct NamedBytes {
    std::string name;
    std::string bytes;
};

struct Case {
    std::string file;   // case file the case came from (path as found)
    std::string name;   // case name as written
    int line = 0;       // line of the case header or table row

    // Empty: the case runs everywhere.
    std::vector<std::string> platforms;

    std::vector<std::string> args;
    std::string stdin_bytes;
    std::string stdin_kind = "file";    // file | pipe | closed | directory
    std::string stdout_kind = "file";   // file | full | broken-pipe
    std::vector<NamedBytes> files;      // fixtures written before the run
    std::vector<std::string> dirs;      // empty directories made before the run
    std::vector<NamedBytes> links;      // hard links made after the files: name, target
    std::vector<NamedBytes> symlinks;   // symbolic links made after the files: name, target

    std::string expect_stdout;
    std::string expect_stderr;
    int expect_status = 0;
    std::vector<NamedBytes> expect_files;   // files that must exist with these bytes
    std::vector<std::string> expect_absent; // files that must not exist

    // Set when the case could not be built; the test then fails with it.
    std::string error;
};

struct Context {
    std::string platform = "linux";
    std::string stamp;   // what \{stamp} expands to
};

// How GoogleTest shows a case: its place, not its bytes.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ":" << c.line << " '" << c.name << "'"; }

// Decodes one value text (escapes, repeats, macros).  `macros` maps names to
// decoded bytes.  When `line_end` is given, a lone backslash at the very end
// sets it to false (no newline after this line) instead of being an error.
std::string decode(const std::string& raw, const std::map<std::string, std::string>& macros,
                   bool* line_end = nullptr);

// Splits an args text into words: blanks separate, '...' is literal,
// "..." groups with escapes, escapes work everywhere outside '...'.
std::vector<std::string> split_words(const std::string& raw,
                                     const std::map<std::string, std::string>& macros);

// Parses the text of one case file.  Throws ParseError with "file:line: ...".
std::vector<Case> parse_cases(const std::string& text, const std::string& file, const Context& ctx);

// Escaped, readable form of bytes in the case-file syntax (runs compressed
// when `compress_runs`).
std::string escape(const std::string& bytes, bool compress_runs = true);

}  // namespace e2e
