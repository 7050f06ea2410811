/*
 * Turns the text of a segment directory into a list of checked definitions and words the errors
 * met on the way. The steps share no state: a caller loads the bytes, has them split into lines
 * and checked, and passes any error found to the message functions. Parsing stops at the first bad
 * line, whose number and offending text travel in the error record.
 */
#include "directory/definition_file.hpp"

#include <algorithm>
#include <cstdio>
#include <set>

#include "directory/release_name.hpp"
#include "io/messages.hpp"

namespace morvad::directory {

namespace {

bool upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Accepts a tag of three capitals, "++", then fields joined by "+" or ":" and a closing quote. For
// BGM++A3:N10' (n is 12, end is 11) the mark index goes 4, 7, 11 and the line passes. The shortest
// line that passes has 8 characters, such as BGM++A3'.
bool definition_line(const char* line, std::size_t n) {
    if (n < 8 || !upper_letter(line[0]) || !upper_letter(line[1]) || !upper_letter(line[2])) return false;
    if (line[3] != '+' || line[4] != '+' || line[n - 1] != '\'') return false;
    std::size_t i = 4;  // at the mark before a field; the first is the second "+"
    const std::size_t end = n - 1;
    while (i < end) {
        if (line[i] != '+' && line[i] != ':') return false;
        if (++i >= end) return false;
        char t = line[i];
        if (t != 'A' && t != 'a' && t != 'N' && t != 'n' && t != 'F') return false;
        std::size_t d = ++i;
        int width = 0;
        while (i < end && digit(line[i])) {
            width = width * 10 + (line[i] - '0');
            // Tested after every digit, so a long run of digits is refused before width can
            // overflow.
            if (width > MAX_FIELD_WIDTH) return false;
            ++i;
        }
        // Refuses a missing width, and a leading zero, which also rules out width 0.
        if (i == d || line[d] == '0') return false;
    }
    return i == end;
}

// Appends to out without clearing it; after a failure, the definitions before the bad line are
// still there. With sections null, a bracketed line is refused like any other non-definition.
bool read_definitions(const std::string& bytes, const SectionCheck* sections, std::vector<FileDefinition>& out,
                      DefinitionError& error) {
    std::set<std::string> seen;  // section name, a line feed, the tag
    std::string section;
    std::size_t pos = 0;
    int lineno = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        std::size_t stop = nl == std::string::npos ? bytes.size() : nl;
        std::size_t n = stop - pos;
        if (n > 0 && bytes[pos + n - 1] == '\r') --n;
        const char* line = bytes.data() + pos;
        ++lineno;
        pos = nl == std::string::npos ? bytes.size() : nl + 1;

        std::size_t b = 0;
        while (b < n && blank(line[b])) ++b;
        // The blank test must come first: it keeps line[0] from being read on an empty line. Only
        // a "#" in the first column starts a comment.
        if (b == n || line[0] == '#') continue;
        if (n > MAX_DEFINITION_LINE) {
            error = {DefinitionError::NOT_A_DEFINITION, lineno, ""};
            return false;
        }
        if (sections != nullptr && line[0] == '[' && n >= 3 && line[n - 1] == ']') {
            std::string raw(line + 1, n - 2);
            section = clean_name(raw);
            // The explicit length 3 puts the NUL byte into the searched set; without it the
            // literal would end at "]".
            if (raw.find_first_of(std::string("[]\0", 3)) != std::string::npos || !(*sections)(section)) {
                error = {DefinitionError::UNKNOWN_SECTION, lineno, raw};
                return false;
            }
            continue;
        }
        if (!definition_line(line, n)) {
            error = {DefinitionError::NOT_A_DEFINITION, lineno, ""};
            return false;
        }
        std::string tag(line, 3);
        // The section is part of the key, so one tag may be defined once in each section.
        if (!seen.insert(section + '\n' + tag).second) {
            error = {DefinitionError::TWICE, lineno, tag};
            return false;
        }
        out.push_back({section, lineno, std::string(line, n)});
    }
    return true;
}

// With limit 10 and 10 bytes held, the next read asks for 1 byte; getting it means too large. The
// limit must stay below the largest size_t, or the + 1 wraps to 0 and nothing is read.
FileRead read_file_within(const char* path, std::size_t limit, std::string& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return FileRead::CANNOT_OPEN;
    bytes.clear();
    char buf[65536];
    std::size_t got;
    bool over = false;
    // At most one byte past the limit is read: it tells that the file is longer.
    while (!over && (got = std::fread(buf, 1, std::min(sizeof buf, limit - bytes.size() + 1), f)) > 0) {
        bytes.append(buf, got);
        over = bytes.size() > limit;
    }
    // The stream's error flag has to be taken before fclose; a failed read is reported as
    // CANNOT_OPEN.
    bool failed = !over && std::ferror(f);
    std::fclose(f);
    if (over) return FileRead::TOO_LARGE;
    return failed ? FileRead::CANNOT_OPEN : FileRead::OK;
}

bool read_whole_file(const char* path, std::string& bytes) {
    // One below max_size, so that even the extra byte fits the string.
    return read_file_within(path, std::string().max_size() - 1, bytes) == FileRead::OK;
}

std::string definition_error_message(const char* path, const DefinitionError& error) {
    std::string m = std::string("Directory file '") + path + "' line " + std::to_string(error.lineno) + ": ";
    switch (error.kind) {
        case DefinitionError::TWICE:
            return m + "tag '" + shown(error.what, '\'') + "' defined twice\n";
        case DefinitionError::UNKNOWN_SECTION:
            return m + "directory " + shown(error.what, 0) + " not supported\n";
        default:
            return m + "not a segment definition\n";
    }
}

std::string open_error_message(const char* path) { return std::string("Couldn't open directory file '") + path + "'\n"; }

// The size is fixed text, so it must be kept in step with the limit the caller applies.
std::string too_large_message(const char* path) {
    return std::string("Directory file '") + path + "' is too large (more than 16 MiB)\n";
}

}  // namespace morvad::directory
