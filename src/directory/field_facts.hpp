// What the UN says about each field of a built-in definition: its data
// element (id), representation (format), status and name, from data/fields/
// (generated with the tables). A -T definition, and a built-in one that does
// not follow the UN segment of its release, has none: its fields are "?".
#pragma once

#include <cstdint>

#include "directory/tables.hpp"

namespace morvad::directory {

// One field's facts; each text is "?" when unknown.
struct FieldFact {
    const char* id;      // "1004", "C186/6060" (composite / component)
    const char* format;  // "an..35", "n..15", "n6", "an3"
    const char* status;  // in the segment, "M" or "C"; for a component "/" and its status in the composite: "C/M"
    const char* name;    // "Quantity"
};

// Whether the field's element is mandatory in the segment (status M).
inline bool element_mandatory(const FieldFact& f) { return f.status[0] == 'M'; }

// Whether the field is a component that is mandatory in its composite (C/M, M/M).
inline bool component_mandatory(const FieldFact& f) { return f.status[0] != '\0' && f.status[1] == '/' && f.status[2] == 'M'; }

// The length of a fixed-length format ("n6": 6, "an3": 3); 0 for a maximum
// ("an..35") or an unknown format.
int fixed_length(const FieldFact& f);

// The facts of one definition's fields, in line order, one next() per field
// (as convert/definition_walk.hpp's FieldWalk walks them). Empty for none:
// then every next() gives the unknown facts.
class DefinitionFacts {
public:
    DefinitionFacts() = default;
    explicit DefinitionFacts(const std::uint16_t* runs) : p_(runs) {}
    bool known() const { return p_ != nullptr; }
    // Where its runs begin: the same for two definitions of the same facts.
    const std::uint16_t* runs() const { return p_; }
    FieldFact next();

private:
    const std::uint16_t* p_ = nullptr;
    unsigned fact_ = 0, repeat_ = 0;
};

// The facts of the definition that table number `table` of all_tables holds
// for a tag index; none when it holds none or they are unknown.
DefinitionFacts table_facts(int table, int index);

// The same for a table of all_tables by its address.
DefinitionFacts table_facts(const Table& table, int index);

// The facts of `definition`, the definition that lookup_tag gave (with the
// same `interactive`) for tag index `index` under the tables in force now;
// none for a -T definition.
DefinitionFacts facts_in_force(const char* definition, int index, bool interactive);

// Generated with the tables (from data/fields/*.txt): the texts, each once,
// NUL-ended (text 0 is "?"); the distinct facts as text numbers (fact 0 is
// the unknown one); each distinct definition's facts as runs, a fact number
// followed by FACT_REPEAT + n where it also stands for the n fields after it
// (sequence s begins at fact_runs[fact_sequence_at[s]]; sequence 0 is none);
// per table, the sequence of each entry, in entry order, from
// entry_sequences[table_sequences_at[table]].
struct FactEntry {
    std::uint16_t id, format, status, name;
};
inline constexpr unsigned FACT_REPEAT = 0x8000;
extern const char fact_text[];
extern const std::uint32_t fact_text_at[];
extern const FactEntry fact_entries[];
extern const std::uint16_t fact_runs[];
extern const std::uint32_t fact_sequence_at[];
extern const std::uint16_t entry_sequences[];
extern const std::uint32_t table_sequences_at[TABLE_COUNT];

}  // namespace morvad::directory
