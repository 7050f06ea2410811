// -check, the findings from the UN's facts on the fields of a converted
// segment (directory/field_facts.hpp): a mandatory element absent or empty,
// a mandatory component absent from a composite that has a value, a value
// of a fixed-length format with fewer characters. A segment notes which of
// its fields have a value (a bit each, the first 64 fields inline) and, for
// the few fields of a fixed length, their characters; at its end a plan of
// its definition, made once per definition and tables in force, says
// whether anything is to be found, which is seldom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/inline.hpp"
#include "directory/in_force.hpp"
#include "directory/tag_index.hpp"

namespace morvad::convert {

// An element of a definition whose facts make it mandatory or give it a
// mandatory component, its fields among the first 64, when one mask does not
// say it (see PlanSlot::required): the bits of its fields and of its
// mandatory components.
struct ElementPlan {
    std::uint64_t fields;
    std::uint64_t mandatory_components;
    bool mandatory;
};

// A definition under the tables in force, and its plan: a cache line.
struct alignas(64) PlanSlot {
    std::uint64_t key = 0;  // plan_key of its tag when it was taken; 0 for none
    const char* definition = nullptr;
    std::uint64_t slow = 0;      // the fields whose values take field_value_slowly (every one for over 64 fields)
    std::uint64_t required = 0;  // fields that must have a value: mandatory simple elements, the
                                 // mandatory components of mandatory composites
    const ElementPlan* elements = nullptr;  // the other elements, `count` of them
    std::uint32_t first = 0;  // the same as an index of the run's list
    std::uint16_t count = 0;
    bool every = false;  // over 64 fields: the values' bits are in FieldChecks::wide
    // The fields with a value of the last segment of this slot found without
    // finding (all fields, always without one, until then): a segment with
    // the same ones has none either.
    std::uint64_t fine = ~std::uint64_t{0};
};
static_assert(sizeof(PlanSlot) == 64);  // a cache line: a slot is found by one shift

inline constexpr int PLAN_SLOTS = 1024;
inline PlanSlot NO_PLAN{};  // nothing to find
inline constexpr int FIELD_BITS = 16384;  // the fields noted; no built-in definition has more

struct FieldChecks {
    std::uint64_t trap = 0;            // the fields whose values leave check_value's common path: slow, or
                                       // every one in an envelope segment and while a repertoire is checked
    PlanSlot* plan = &NO_PLAN;         // the segment's
    bool slow_seen = false;            // a value took the slow way (until the findings are said)
    bool interactive = false, utf8 = false;  // the run's -I and -utf8
    char decimal = 0;  // the decimal mark the last service string advice declared; 0 for none
    std::uint64_t present = 0;  // the fields with a value, of a definition of up to 64
    std::uint64_t wide[FIELD_BITS / 64] = {};  // the same for a longer one
    PlanSlot slots[PLAN_SLOTS];
};
extern FieldChecks field_checks;

// A run starts (its -I and -utf8): no plans yet.
void reset_field_checks(bool interactive, bool utf8);

// The key of a definition's plan: its tag's three letters and the tables'
// epoch, under which the tag stands for that definition alone.
MORVAD_INLINE std::uint64_t plan_key(const char* definition) {
    return directory::tables_epoch << 24 | directory::tag_key(definition);
}

// The two slots a plan key may take (two ways, so that two tags of a
// message whose keys meet do not take turns).
MORVAD_INLINE PlanSlot* plan_ways(std::uint64_t key) {
    return field_checks.slots + 2 * ((key * 0x9E3779B97F4A7C15u) >> (64 - 9));
}
static_assert(PLAN_SLOTS == 2 << 9);

// The slot that holds the plan of a key, or null.
MORVAD_INLINE PlanSlot* plan_slot(std::uint64_t key) {
    PlanSlot* ways = plan_ways(key);
    if (ways[0].key == key) return ways;
    if (ways[1].key == key) return ways + 1;
    return nullptr;
}

// The segment's plan is the one in slot s.
// `trap_all`: every field bit to trap them all, else 0.
MORVAD_INLINE void fields_take(PlanSlot& s, std::uint64_t trap_all) {
    FieldChecks& f = field_checks;
    f.present = 0;
    f.plan = &s;
    f.trap = s.slow | trap_all;
}

// Every value of the segment takes the slow way (an envelope segment, or a
// repertoire checked).
MORVAD_INLINE void fields_all_trapped() {
    field_checks.trap = ~std::uint64_t{0};
}

// A converted segment begins: its plan (on a miss taken into the first of
// its key's ways, the one there moving to the second; made the first time).
PlanSlot& fields_begin_slowly(const char* definition, std::uint64_t key);
MORVAD_INLINE void fields_begin(const char* definition, std::uint64_t trap_all) {
    const std::uint64_t key = plan_key(definition);
    PlanSlot* s = plan_slot(key);
    if (s == nullptr) [[unlikely]]
        s = &fields_begin_slowly(definition, key);
    fields_take(*s, trap_all);
}

// A value of field `fieldno` (0-based), n bytes at text, as the syntax
// checks see it: its bit; a fixed-length field, and any field of a long
// definition, also the slow way.
MORVAD_NOINLINE void field_value_slowly(int fieldno, const char* text, std::size_t n);
MORVAD_INLINE void field_value(int fieldno, const char* text, std::size_t n) {
    FieldChecks& f = field_checks;
    if (n == 0) return;
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(fieldno) & 63);
    f.present |= bit;
    if (f.plan->slow & bit) [[unlikely]]
        field_value_slowly(fieldno, text, n);
}

// Whether the segment's fields have no finding (see field_findings).
MORVAD_INLINE bool fields_fine() {
    const FieldChecks& f = field_checks;
    PlanSlot& s = *f.plan;
    const std::uint64_t present = f.present;
    if (f.slow_seen) return false;
    if (present == s.fine) return true;  // as the last one
    if ((present & s.required) != s.required) return false;
    for (const ElementPlan *e = s.elements, *end = e + s.count; e != end; ++e) {
        const std::uint64_t m = present & e->fields;
        if (m == 0 ? e->mandatory : (m & e->mandatory_components) != e->mandatory_components) return false;
    }
    s.fine = present;
    return true;
}

// The findings of the segment of `definition` from its fields' facts, in
// the order of their positions, each "TEXT (error NN)" handed to `say`.
void field_findings(const char* definition, void (*say)(std::string_view text));

}  // namespace morvad::convert
