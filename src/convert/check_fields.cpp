#include "convert/check_fields.hpp"

#include <array>
#include <charconv>
#include <initializer_list>
#include <cstring>
#include <vector>

#include "convert/definition_walk.hpp"
#include "directory/field_facts.hpp"
#include "directory/tag_index.hpp"
#include "io/utf8.hpp"

namespace morvad::convert {

FieldChecks field_checks;

namespace {

// Every plan of the run, by its key (definition and tables in force), its
// elements in one list (the slots hold copies). A slot that another
// definition took over is filled again from here. Two indexes into `plans`
// (open addressing, entry k + 1 for plans[k], 0 for none, at most half of
// them used): `plan_at` by key; `made_at` by definition and facts, which
// are all a plan follows from, so that a definition whose facts come back
// under other tables takes the plan made before.
std::vector<PlanSlot> plans;
std::vector<directory::TablesInForce> plan_tables;  // the tables in force each plan was made under
std::vector<const std::uint16_t*> plan_facts;  // the facts' runs of each plan
std::vector<std::uint32_t> plan_at, made_at;
std::vector<ElementPlan> plan_elements;

std::size_t mixed(const void* a, const void* b, const void* c) {
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(a) * 0x9E3779B97F4A7C15u ^
                              reinterpret_cast<std::uintptr_t>(b) * 0xC2B2AE3D27D4EB4Fu ^
                              reinterpret_cast<std::uintptr_t>(c);
    return static_cast<std::size_t>(key ^ key >> 29);
}

// The entry of `at` whose plan k is `same`, or the free one to use.
template <class Same>
std::uint32_t& entry_of(std::vector<std::uint32_t>& at, std::size_t hash, Same same) {
    const std::size_t mask = at.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask)
        if (at[i] == 0 || same(at[i] - 1)) return at[i];
}

std::uint32_t& plan_entry(const char* definition, const directory::SlotTable* release,
                          const directory::SlotTable* interactive) {
    return entry_of(plan_at, mixed(definition, release, interactive), [&](std::size_t k) {
        return plans[k].definition == definition && plan_tables[k].release == release &&
               plan_tables[k].interactive == interactive;
    });
}

std::uint32_t& made_entry(const char* definition, const std::uint16_t* facts) {
    return entry_of(made_at, mixed(definition, facts, nullptr),
                    [&](std::size_t k) { return plans[k].definition == definition && plan_facts[k] == facts; });
}

// Both indexes twice as large (1024 entries at first), every plan entered again.
void grow_indexes() {
    const std::size_t n = plan_at.empty() ? 1024 : plan_at.size() * 2;
    plan_at.assign(n, 0);
    made_at.assign(n, 0);
    for (std::size_t k = 0; k < plans.size(); ++k) {
        const auto entry = static_cast<std::uint32_t>(k + 1);
        plan_entry(plans[k].definition, plan_tables[k].release, plan_tables[k].interactive) = entry;
        std::uint32_t& m = made_entry(plans[k].definition, plan_facts[k]);
        if (m == 0) m = entry;
    }
}

// The fixed lengths of a plan's first 64 fields (see fixed_width), and a
// copy of them for each slot: a value that is not short is no finding.
using Widths = std::array<std::uint8_t, 64>;
std::vector<Widths> plan_widths;
Widths slot_widths[PLAN_SLOTS];

// A fixed length as Widths holds it: the length, 0x80 added for a format
// of "n" (whose sign and decimal mark do not count); LONG_WIDTH for 127 and
// more, whose values always go to field_findings.
inline constexpr std::uint8_t LONG_WIDTH = 0x7F;
std::uint8_t fixed_width(const directory::FieldFact& f) {
    const int n = directory::fixed_length(f);
    return static_cast<std::uint8_t>((n < LONG_WIDTH ? n : LONG_WIDTH) | (f.format[0] == 'n' ? 0x80 : 0));
}

// The characters of the values of the fields that take the slow way (see
// field_value_slowly), and of those how many a number does not count: a
// leading minus sign and its decimal mark.
std::uint16_t chars[FIELD_BITS];
std::uint8_t marks[FIELD_BITS];

directory::DefinitionFacts facts_of(const char* definition) {
    return directory::facts_in_force(definition, directory::tag_index(definition[0], definition[1], definition[2]),
                                     field_checks.interactive);
}

// The plan of a definition (see PlanSlot); its elements are added to
// plan_elements.
PlanSlot make_plan(const char* definition, directory::DefinitionFacts facts, Widths& widths) {
    widths.fill(0);
    PlanSlot s;
    s.first = static_cast<std::uint32_t>(plan_elements.size());
    if (!facts.known()) return s;
    int fieldno = 0;
    ElementPlan e{};
    auto close = [&] {
        const bool simple = (e.fields & (e.fields - 1)) == 0;
        if (e.mandatory && (simple || e.mandatory_components != 0))
            s.required |= simple ? e.fields : e.mandatory_components;
        else if (e.mandatory || e.mandatory_components != 0)
            plan_elements.push_back(e);
        e = ElementPlan{};
    };
    for (FieldWalk w(definition + 4); w.next(); ++fieldno) {
        if (fieldno >= 64) {  // a long definition: every value takes the slow way
            plan_elements.resize(s.first);
            PlanSlot every;
            every.slow = every.required = ~std::uint64_t{0};  // the end too
            every.first = s.first;
            every.every = true;
            return every;
        }
        const directory::FieldFact f = facts.next();
        if (w.component == 1) close();
        const std::uint64_t bit = std::uint64_t{1} << fieldno;
        e.fields |= bit;
        e.mandatory = e.mandatory || directory::element_mandatory(f);
        if (directory::component_mandatory(f)) e.mandatory_components |= bit;
        widths[static_cast<std::size_t>(fieldno)] = fixed_width(f);
        if ((widths[static_cast<std::size_t>(fieldno)] & 0x7F) != 0) s.slow |= bit;
    }
    close();
    s.count = static_cast<std::uint16_t>(plan_elements.size() - s.first);  // at most 64
    return s;
}

bool has_value(int fieldno) {
    const FieldChecks& f = field_checks;
    if (!f.plan->every) return fieldno < 64 && (f.present >> fieldno & 1) != 0;
    return fieldno < FIELD_BITS && (f.wide[fieldno / 64] >> (fieldno % 64) & 1) != 0;
}

// The element id of a field's id: "C186" of "C186/6060", "1004" of "1004".
std::string_view element_id(const char* id) {
    const char* slash = std::strchr(id, '/');
    return slash != nullptr ? std::string_view(id, static_cast<std::size_t>(slash - id)) : std::string_view(id);
}

// A finding, in parts.
void say_parts(void (*say)(std::string_view), std::initializer_list<std::string_view> parts) {
    char text[256];
    std::size_t n = 0;
    for (std::string_view p : parts) {
        const std::size_t k = p.size() < sizeof text - n ? p.size() : sizeof text - n;
        std::memcpy(text + n, p.data(), k);
        n += k;
    }
    say(std::string_view(text, n));
}

struct Number {
    char text[16];
    std::size_t n;
    std::string_view view() const { return {text, n}; }
};
Number number(int v) {
    Number d;
    d.n = static_cast<std::size_t>(std::to_chars(d.text, d.text + sizeof d.text, v).ptr - d.text);
    return d;
}

// The findings of one element of `count` fields from field `first`, at
// element `element`: `w` and `facts` stand at its first field (w on it,
// facts before it).
void element_findings(int element, int first, int count, FieldWalk w, directory::DefinitionFacts facts,
                      void (*say)(std::string_view)) {
    bool mandatory = false, present = false;
    const char* id = "?";
    directory::DefinitionFacts all = facts;
    for (int k = 0; k < count; ++k) {
        const directory::FieldFact f = all.next();
        mandatory = mandatory || directory::element_mandatory(f);
        if (std::strcmp(id, "?") == 0) id = f.id;
        present = present || has_value(first + k);
    }
    const Number e = number(element);
    if (!present) {
        if (mandatory) say_parts(say, {"element ", e.view(), " (", element_id(id), ") mandatory, absent (error 13)"});
        return;
    }
    for (int k = 0; k < count; ++k) {
        if (k > 0) w.next();
        const directory::FieldFact f = facts.next();
        const int fieldno = first + k;
        const Number c = number(w.component);
        if (!has_value(fieldno)) {
            if (directory::component_mandatory(f))
                say_parts(say, {"element ", e.view(), ", component ", c.view(), " (", f.id, ") mandatory, absent (error 13)"});
            continue;
        }
        const int width = directory::fixed_length(f);
        if (width == 0 || fieldno >= FIELD_BITS) continue;
        const int n = chars[fieldno] - (f.format[0] == 'n' ? marks[fieldno] : 0);
        if (n < width)
            say_parts(say, {"element ", e.view(), ", component ", c.view(), ": ", number(n).view(),
                            " characters, the element has exactly ", number(width).view(), " (error 40)"});
    }
}

// A slot's elements in plan_elements, where they are now.
void point_at_elements(PlanSlot& s) {
    s.elements = plan_elements.data() + s.first;
}

}  // namespace

void reset_field_checks(bool interactive, bool utf8) {
    plans.clear();
    plan_facts.clear();
    plan_tables.clear();
    plan_widths.clear();
    plan_at.clear();
    made_at.clear();
    plan_elements.clear();
    plan_elements.reserve(4096);  // seldom to move (see fields_begin_slowly)
    FieldChecks& f = field_checks;
    f.present = 0;
    f.slow_seen = false;
    f.interactive = interactive;
    f.utf8 = utf8;
    f.decimal = 0;
    std::memset(f.wide, 0, sizeof f.wide);
    for (PlanSlot& s : f.slots) s = PlanSlot{};
    f.plan = &NO_PLAN;
}

namespace {

// A new plan for the definition under the tables in force: the one made
// for its facts before, or made now. Its index.
std::uint32_t new_plan(const char* definition) {
    const directory::DefinitionFacts facts = facts_of(definition);
    std::uint32_t& m = made_entry(definition, facts.runs());
    PlanSlot p;
    if (m != 0) {
        p = plans[m - 1];
        plan_widths.push_back(plan_widths[m - 1]);
    } else {
        const ElementPlan* base = plan_elements.data();
        plan_widths.emplace_back();
        p = make_plan(definition, facts, plan_widths.back());
        if (plan_elements.data() != base)  // the list moved: the slots follow
            for (PlanSlot& other : field_checks.slots) point_at_elements(other);
        m = static_cast<std::uint32_t>(plans.size() + 1);
    }
    p.definition = definition;
    plans.push_back(p);
    plan_tables.push_back({directory::tables_in_force.release, directory::tables_in_force.interactive});
    plan_facts.push_back(facts.runs());
    return static_cast<std::uint32_t>(plans.size());
}

}  // namespace

PlanSlot& fields_begin_slowly(const char* definition, std::uint64_t slot_key) {
    PlanSlot* ways = plan_ways(slot_key);
    const std::ptrdiff_t first = ways - field_checks.slots;
    ways[1] = ways[0];
    slot_widths[first + 1] = slot_widths[first];
    PlanSlot& s = ways[0];
    if (plan_at.empty()) grow_indexes();
    std::uint32_t& e = plan_entry(definition, directory::tables_in_force.release, directory::tables_in_force.interactive);
    std::uint32_t k = e;
    if (k == 0) {
        k = e = new_plan(definition);
        if (2 * plans.size() > plan_at.size()) grow_indexes();
    }
    s = plans[k - 1];
    s.key = slot_key;
    slot_widths[first] = plan_widths[k - 1];
    point_at_elements(s);
    return s;
}

void field_value_slowly(int fieldno, const char* text, std::size_t n) {
    if (n == 0 || fieldno < 0 || fieldno >= FIELD_BITS) return;
    FieldChecks& f = field_checks;
    std::size_t count = n;
    if (f.utf8) {
        bool malformed = false;
        count -= io::continuation_bytes(reinterpret_cast<const unsigned char*>(text), n, &malformed);
    }
    // A number's sign and decimal mark are no characters of its value.
    std::uint8_t m = text[0] == '-' ? 1 : 0;
    for (std::size_t i = m; i < n; ++i)
        if (text[i] == '.' || text[i] == ',' || (text[i] == f.decimal && f.decimal != 0)) {
            ++m;
            break;
        }
    chars[fieldno] = static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count);
    marks[fieldno] = m;
    // A plan of up to 64 fields: only a short value is a finding.
    const PlanSlot* p = f.plan;
    if (!p->every && p != &NO_PLAN && fieldno < 64) {
        const std::uint8_t w = slot_widths[p - f.slots][static_cast<std::size_t>(fieldno)];
        const int width = w & 0x7F;
        if (width != LONG_WIDTH && chars[fieldno] - ((w & 0x80) != 0 ? marks[fieldno] : 0) >= width) return;
    }
    f.wide[fieldno / 64] |= std::uint64_t{1} << (fieldno % 64);
    f.slow_seen = true;
}

void field_findings(const char* definition, void (*say)(std::string_view text)) {
    directory::DefinitionFacts facts = facts_of(definition);
    int fieldno = 0;
    if (facts.known()) {
        FieldWalk w(definition + 4);
        bool more = w.next();
        while (more) {
            const int element = w.element, first = fieldno;
            const FieldWalk at = w;
            const directory::DefinitionFacts facts_at = facts;
            int count = 0;
            for (; more && w.element == element; more = w.next()) {
                facts.next();
                ++count;
            }
            fieldno += count;
            element_findings(element, first, count, at, facts_at, say);
        }
    }
    // The bits of the slow way, for the next segment.
    field_checks.slow_seen = false;
    const int words = fieldno / 64 + 1;
    std::memset(field_checks.wide, 0, sizeof(std::uint64_t) * static_cast<std::size_t>(words < FIELD_BITS / 64 ? words : FIELD_BITS / 64));
}

}  // namespace morvad::convert
