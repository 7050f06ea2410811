/*
 * Finds the recorded facts for a definition's fields and unpacks them one field at a time.
 * facts_in_force works out which built-in table supplied a definition, table_facts turns that
 * table and the tag index into the start of a run list, and DefinitionFacts::next decodes the
 * list. A failed search yields an empty DefinitionFacts, whose next() keeps giving fact 0.
 */
#include "directory/field_facts.hpp"

#include <algorithm>

#include "directory/header.hpp"
#include "directory/in_force.hpp"
#include "directory/registry_data.hpp"

namespace morvad::directory {

int fixed_length(const FieldFact& f) {
    const char* p = f.format;
    while (*p == 'a' || *p == 'n') ++p;
    if (p == f.format || *p < '1' || *p > '9') return 0;  // "?", or "an..35"
    int n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
    return n;
}

FieldFact DefinitionFacts::next() {
    if (p_ != nullptr) {
        if (repeat_ > 0) {
            --repeat_;
        } else {
            // The runs 5, FACT_REPEAT + 2, 7 give fact 5 three times, then fact 7; a repeat count
            // is consumed together with its fact.
            fact_ = *p_++;
            if (*p_ >= FACT_REPEAT) repeat_ = *p_++ - FACT_REPEAT;
        }
    }
    const FactEntry& e = fact_entries[fact_];
    return FieldFact{fact_text + fact_text_at[e.id], fact_text + fact_text_at[e.format],
                     fact_text + fact_text_at[e.status], fact_text + fact_text_at[e.name]};
}

DefinitionFacts table_facts(int table, int index) {
    if (table < 0 || static_cast<std::size_t>(table) >= TABLE_COUNT) return {};
    const Table& t = *all_tables[table];
    const Entry* end = t.entries + t.count;
    const Entry* it = std::lower_bound(t.entries, end, index, [](const Entry& e, int key) { return e.index < key; });
    if (it == end || it->index != index) return {};
    // An entry's position in its table is also its offset within that table's stretch of
    // entry_sequences.
    std::uint16_t sequence = entry_sequences[table_sequences_at[table] + (it - t.entries)];
    if (sequence == 0) return {};
    return DefinitionFacts(fact_runs + fact_sequence_at[sequence]);
}

DefinitionFacts table_facts(const Table& table, int index) { return table_facts(table_number(table), index); }

DefinitionFacts facts_in_force(const char* definition, int index, bool interactive) {
    if (definition == UNH_DEFINITION) return table_facts(DEFAULT_TABLE, index);
    // The lookup's order: the first table that holds the tag gave the definition.
    const TablesInForce& f = tables_in_force;
    const SlotTable* asked[3] = {interactive ? f.interactive : nullptr, f.release, &slot_tables[DEFAULT_TABLE]};
    int slot = tag_slots.slot[index];
    for (const SlotTable* s : asked) {
        if (s == nullptr || s->definition[slot] == 0) continue;
        // Addresses are compared, not texts, so a definition from elsewhere, even one spelled
        // alike, gets no facts.
        if (definitions[s->definition[slot]] != definition) return {};
        return table_facts(static_cast<int>(s - slot_tables), index);
    }
    return {};
}

}  // namespace morvad::directory
