/*
 * Turns the chosen segment definitions into a COBOL copybook, appended piece by piece to one
 * string. The comment header goes first, then one record per tag, for which the definition is
 * walked twice: once to size the numbers in the names, once to write the fields beside their
 * facts. Data entries go through one formatter that keeps the columns of fixed format, and so does
 * the context that a caller's callback puts between the 01 line and the tag.
 */
#include "convert/layout_cobol.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "convert/group_context.hpp"
#include "convert/definition_walk.hpp"

namespace morvad::convert {

namespace {

constexpr std::size_t LAST_COLUMN = 72;

// A comment line: "*" in column 7, the text from column 9.
void comment(std::string& out, const std::string& text) { out.append("      * ").append(text).append("\n"); }

void header(std::string& out, const char* release, const char* writer, bool leading) {
    comment(out, "Records for one FD: each 01 redefines the same record area.");
    comment(out, std::string("Release ") + release + ", written by " + writer + " (-cobol).");
    comment(out, "A record is one line of the uncompressed form without its line");
    comment(out, leading ? "end; the tag follows the group context (-g)." : "end; the tag fills columns 1 to 3.");
    comment(out, "Numeric fields (type N) are right-aligned, filled with zeros in");
    comment(out, "front and may hold a sign and a decimal mark: declared as text.");
}

// The digits the element and the component numbers of a definition take:
// two, three where the count passes 99.
void name_digits(const char* fields, int& element_digits, int& component_digits) {
    // The names are padded to one length, so the whole definition is walked before the first is
    // written. Component numbers restart with each element and need the maximum; for elements the
    // last number seen is enough.
    int elements = 0, components = 0;
    for (FieldWalk w(fields); w.next();) {
        elements = w.element;
        components = std::max(components, w.component);
    }
    element_digits = elements > 99 ? 3 : 2;
    component_digits = components > 99 ? 3 : 2;
}

// The comment line before a field: its id, format, status and name ("?"
// where unknown), cut at column 72.
void fact_comment(std::string& out, const directory::FieldFact& f) {
    constexpr std::size_t ROOM = LAST_COLUMN - 8;  // columns 9 to 72
    std::string text = std::string(f.id) + " " + f.format + " " + f.status + " " + f.name;
    // Text running past column 72 would fall outside the program text area. A cut may leave a
    // blank at the end, which is dropped as well.
    if (text.size() > ROOM) text.resize(ROOM);
    while (text.back() == ' ') text.pop_back();
    comment(out, text);
}

void record(std::string& out, const char* definition, CobolLeading leading, directory::DefinitionFacts facts) {
    const std::string tag(definition, 3);
    out += "\n";
    cobol_entry(out, 1, tag + "-REC", "");
    if (leading != nullptr) leading(out, tag.c_str());
    cobol_entry(out, 5, tag + "-TAG", "PIC X(3)");
    // A definition without "+" gives a record that holds the tag alone.
    const char* p = std::strchr(definition, '+');
    if (p == nullptr) return;
    int ed = 2, cd = 2;
    name_digits(p + 1, ed, cd);
    for (FieldWalk w(p + 1); w.next();) {
        FieldSpec f = field_spec(w.p);
        char name[48], pic[32];
        // The padding comes from ed and cd: the fourth component of BGM's first element becomes
        // BGM-E01-C04, or BGM-E001-C04 if BGM had over 99 elements.
        std::snprintf(name, sizeof name, "%s-E%0*d-C%0*d", tag.c_str(), ed, w.element, cd, w.component);
        std::snprintf(pic, sizeof pic, "PIC X(%d)", f.width);
        // The facts carry no field number here, so next() must be called exactly once per field,
        // in step with the walk.
        fact_comment(out, facts.next());
        cobol_entry(out, 5, name, pic);
    }
}

}  // namespace

void cobol_entry(std::string& out, int level, const std::string& name, const std::string& clause) {
    // Integer division steps the indent: level 1 gives 7 blanks, level 5 gives 11, level 15 gives
    // 19.
    const std::size_t indent = 7 + 4 * static_cast<std::size_t>(level / 5);
    char number[8];
    std::snprintf(number, sizeof number, "%02d", level);
    std::string text = std::string(number) + " " + name + (clause.empty() ? "" : " " + clause) + ".";
    std::string line(indent, ' ');
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        // Behind the last word find returns npos; the minimum turns that into the text's end, and
        // pos then passes it and ends the loop.
        std::size_t end = std::min(text.find(' ', pos), text.size());
        std::string word = text.substr(pos, end - pos);
        // The 1 is the blank before the word: a line of 66 columns cannot take "X(35)." (66 + 1 +
        // 6 = 73), one of 65 can. Words are never split, so the next line needs no continuation
        // mark in column 7.
        if (!first && line.size() + 1 + word.size() > LAST_COLUMN) {
            out.append(line).append("\n");
            line.assign(indent + 4, ' ');
            first = true;
        }
        line.append(first ? "" : " ").append(word);
        first = false;
        pos = end + 1;
    }
    out.append(line).append("\n");
}

void layout_cobol(const LayoutChoice& choice, const char* writer, std::string& out, CobolLeading leading) {
    header(out, choice.release, writer, leading != nullptr);
    std::vector<const char*> written;
    for (const char* def : choice.definitions) {
        // Tags from the command line may repeat, and a second 01 of the same name would make its
        // fields ambiguous. The first three letters decide.
        auto same = [def](const char* w) { return std::strncmp(w, def, 3) == 0; };
        if (std::find_if(written.begin(), written.end(), same) != written.end()) continue;
        written.push_back(def);
        record(out, def, leading, facts_of(choice, def));
    }
}

namespace {

// The picture of a context field: 9 for digits, X for a letter; a width of
// one without a count.
std::string context_picture(const ContextField& f) {
    char pic[24];
    if (f.width > 1)
        std::snprintf(pic, sizeof pic, "PIC %c(%d)", f.type == 'N' ? '9' : 'X', f.width);
    else
        std::snprintf(pic, sizeof pic, "PIC %c", f.type == 'N' ? '9' : 'X');
    return pic;
}

}  // namespace

void cobol_context(std::string& out, const char* tag) {
    const std::string t(tag, 3);
    // The level numbers alone make the nesting, so the order counts: the 15s belong to the OCCURS
    // entry just before them. The tag in front keeps the names apart between records.
    cobol_entry(out, 5, t + "-" + CONTEXT_TAG, "");
    for (const ContextField& f : CONTEXT_HEAD) cobol_entry(out, 10, t + "-" + f.name, context_picture(f));
    cobol_entry(out, 10, t + "-" + CONTEXT_SLOT_NAME, "OCCURS " + std::to_string(CONTEXT_SLOTS));
    for (const ContextField& f : CONTEXT_SLOT) cobol_entry(out, 15, t + "-" + f.name, context_picture(f));
}

}  // namespace morvad::convert
