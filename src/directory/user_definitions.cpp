#include "directory/user_definitions.hpp"

#include <deque>

#include "directory/definition_file.hpp"
#include "directory/registry.hpp"
#include "directory/registry_data.hpp"
#include "directory/tag_index.hpp"

namespace morvad::directory {

UserInForce user_in_force;

namespace {

// Sections: of an interactive release, of a release, of a release's message
// version S.
enum Kind { INTERACTIVE_SECTION, RELEASE_SECTION, VERSION_SECTION };

struct Store {
    std::deque<std::string> texts;                 // every definition read; never moved
    std::vector<std::uint16_t> slot;               // by tag index; 0: no file defines the tag
    int slots = 0;                                 // user slots in use, 1 up
    std::vector<std::vector<const char*>> scopes;  // by scope; scope 0 is outside sections
    std::vector<int> scope_of[3];                  // by Kind and directory code; -1: none
};
Store store;

// The release last selected (select_user_scopes), for the files read after it.
struct Selected {
    int code = 0;
    bool version = false;
};
Selected selected;

// Whether this run knows the releases after D.99A (-X): sections may name them.
bool later_known = false;

// The section of a name (blanks trimmed, upper case): its kind and directory
// code, or false for a name that names no release of this run.
bool section_of(const std::string& name, Kind& kind, int& code) {
    const ReleaseName r = resolve_release(name.c_str(), later_known);
    code = r.code;
    kind = RELEASE_SECTION;
    switch (r.kind) {
        case ReleaseName::INTERACTIVE: kind = INTERACTIVE_SECTION; return true;
        case ReleaseName::RELEASE: kind = RELEASE_SECTION; return true;
        case ReleaseName::VERSION: kind = VERSION_SECTION; return true;
        default: return false;
    }
}

const char* const* scope_array(Kind kind, int code) {
    if (code < 1 || code > RELEASE_CODES) return nullptr;
    int s = store.scope_of[kind][code];
    return s < 0 ? nullptr : store.scopes[s].data();
}

}  // namespace

void reset_user_definitions(bool later_releases) {
    later_known = later_releases;
    store = Store{};
    user_in_force = UserInForce{};
}

std::string add_definition_file(const char* path) {
    std::string bytes;
    switch (read_file_within(path, MAX_DEFINITION_FILE, bytes)) {
        case FileRead::CANNOT_OPEN:
            return open_error_message(path);
        case FileRead::TOO_LARGE:
            return too_large_message(path);
        case FileRead::OK:
            break;
    }
    std::vector<FileDefinition> defs;
    DefinitionError error;
    SectionCheck known = [](const std::string& name) {
        Kind kind;
        int code;
        return section_of(name, kind, code);
    };
    if (!read_definitions(bytes, &known, defs, error)) return definition_error_message(path, error);

    if (store.slot.empty()) {
        store.slot.assign(MAX_TAG_INDEX + 1, 0);
        store.scopes.emplace_back();
        for (std::vector<int>& v : store.scope_of) v.assign(RELEASE_CODES + 1, -1);
    }
    for (const FileDefinition& d : defs) {
        int scope = 0;
        if (!d.section.empty()) {
            Kind kind;
            int code;
            section_of(d.section, kind, code);
            int& s = store.scope_of[kind][code];
            if (s < 0) {
                s = static_cast<int>(store.scopes.size());
                store.scopes.emplace_back();
            }
            scope = s;
        }
        int index = tag_index(d.text[0], d.text[1], d.text[2]);
        if (store.slot[index] == 0) store.slot[index] = static_cast<std::uint16_t>(++store.slots);
        std::vector<const char*>& defs_of = store.scopes[scope];
        if (defs_of.size() <= store.slot[index]) defs_of.resize(store.slot[index] + 1u, nullptr);
        store.texts.push_back(d.text);
        defs_of[store.slot[index]] = store.texts.back().c_str();
    }
    // Every scope as long as the slots: a lookup reads any slot of any scope.
    for (std::vector<const char*>& s : store.scopes) s.resize(static_cast<std::size_t>(store.slots) + 1, nullptr);
    user_in_force.slot = store.slot.data();
    user_in_force.scopes = user_scopes_for(selected.code, selected.version);
    return {};
}

UserScopes user_scopes_for(int code, bool version) {
    UserScopes u{};
    if (store.slot.empty()) return u;
    u.scope[0] = scope_array(INTERACTIVE_SECTION, code);
    u.scope[1] = scope_array(version ? VERSION_SECTION : RELEASE_SECTION, code);
    u.scope[2] = store.scopes[0].data();
    return u;
}

void select_user_scopes(int code, bool version) {
    selected = {code, version};
    if (!store.slot.empty()) user_in_force.scopes = user_scopes_for(code, version);
}

void user_definitions_of(const UserScopes& scopes, std::vector<const char*>& out) {
    for (int s = 1; s <= store.slots; ++s)
        for (const char* const* scope : scopes.scope)
            if (scope != nullptr && scope[s] != nullptr) {
                out.push_back(scope[s]);
                break;
            }
}

}  // namespace morvad::directory
