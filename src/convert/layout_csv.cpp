/*
 * Writes the column layout as CSV, one row per field, with a running start column that grows by
 * each field's width. Context rows and definition rows share one row writer, so both match the
 * header's cells; with the context in front, definition rows are shifted by its width.
 */
#include "convert/layout_csv.hpp"

#include <cstdio>
#include <cstring>

#include "convert/group_context.hpp"
#include "convert/definition_walk.hpp"

namespace morvad::convert {

namespace {

// A CSV cell: the text, in quotes (a quote doubled) where it holds a comma,
// a quote or a line break.
void append_cell(std::string& out, const char* text) {
    out += ',';
    // The comma above leads every cell, so a row must already hold its first one. Inside quotes a
    // quote is doubled: 5" pipe becomes "5"" pipe".
    if (std::strpbrk(text, ",\"\r\n") == nullptr) {
        out += text;
        return;
    }
    out += '"';
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '"') out += '"';
        out += *c;
    }
    out += '"';
}

void append_row(std::string& out, const char* release, const char* tag, int fieldno, int element, int component,
                char type, int width, int start, const directory::FieldFact& fact) {
    char row[128];
    // The tag may be a whole definition, of which %.3s takes the first three letters. The end
    // column is inclusive: width 3 from column 4 ends at 6.
    std::snprintf(row, sizeof row, ",%.3s,%d,%d,%d,%c,%d,%d,%d", tag, fieldno, element, component, type, width,
                  start, start + width - 1);
    out.append(release).append(row);
    for (const char* text : {fact.id, fact.format, fact.status, fact.name}) append_cell(out, text);
    out += '\n';
}

}  // namespace

void context_rows(std::string& out, const char* release) {
    int fieldno = 0, start = 1;
    const directory::FieldFact unknown = directory::DefinitionFacts().next();
    auto row = [&](char type, int width) {
        ++fieldno;
        append_row(out, release, CONTEXT_TAG, fieldno, fieldno, 1, type, width, start, unknown);
        start += width;
    };
    for (const ContextField& f : CONTEXT_HEAD) row(f.type, f.width);
    // A slot is one numeric row here, where the copybook splits it into its fields.
    for (int k = 0; k < CONTEXT_SLOTS; ++k) row('N', CONTEXT_SLOT_WIDTH);
}

void layout_rows(std::string& out, const char* release, const char* definition, int shift,
                 directory::DefinitionFacts facts) {
    // The walk of the converter, from the "+" of the first element.
    const char* p = std::strchr(definition, '+');
    if (p == nullptr) return;
    int fieldno = 0, start = 4 + shift;
    for (FieldWalk w(p + 1); w.next();) {
        FieldSpec f = field_spec(w.p);
        int width = f.width > 0 ? f.width : 0;
        // One next() per field keeps facts and walk in step. For A3:A3:A3:A35 without shift the
        // starts are 4, 7, 10 and 13, and the next element starts at 48.
        append_row(out, release, definition, ++fieldno, w.element, w.component, is_numeric(f.type) ? 'N' : 'A',
                   width, start, facts.next());
        start += width;
    }
}

void layout_csv(const LayoutChoice& choice, bool context, std::string& out) {
    out += LAYOUT_HEADER;
    const int shift = context ? CONTEXT_WIDTH : 0;
    if (shift > 0) context_rows(out, choice.release);
    // A tag given twice gets its rows twice, unlike in the copybook.
    for (const char* def : choice.definitions) layout_rows(out, choice.release, def, shift, facts_of(choice, def));
}

}  // namespace morvad::convert
