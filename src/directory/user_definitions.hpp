// Segment definitions of -T files: asked before the built-in tables, by the
// same tag index. Read once while the command line is read; the lookup then
// reads arrays only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvad::directory {

// The user definitions to ask, first asked first: arrays by user slot, or
// nullptr.
struct UserScopes {
    const char* const* scope[3];
};

// What the lookup reads: the user slot of every tag index (nullptr while no
// -T file was read; slot 0 for a tag no file defines), and the scopes of the
// release in force: the section of its interactive release (asked under -I
// only), the section of the release, the definitions outside sections.
struct UserInForce {
    const std::uint16_t* slot;
    UserScopes scopes;
};
extern UserInForce user_in_force;

void reset_user_definitions();

// Reads and checks a -T file and lays it over the files before it. Returns
// the message of its first fault (with the line end), or an empty string.
std::string add_definition_file(const char* path);

// Takes over the release in force (DIRECNO and MSTYPEVER).
void select_user_scopes();

// The first definition of a tag index in the scopes, or nullptr.
inline const char* find_user(const std::uint16_t* slot, const UserScopes& u, int index, bool interactive) {
    int s = slot[index];
    if (s == 0) return nullptr;
    if (interactive && u.scope[0] != nullptr && u.scope[0][s] != nullptr) return u.scope[0][s];
    if (u.scope[1] != nullptr && u.scope[1][s] != nullptr) return u.scope[1][s];
    return u.scope[2] != nullptr ? u.scope[2][s] : nullptr;
}

// For -layout: the scopes of a release name as -layout takes it ("default",
// "D.96A", "I.97A", blanks trimmed and upper case); false when no -T file
// was read.
bool user_scopes_of(const char* name, UserScopes& out);

// Every user definition the scopes hold, the first for each tag.
void user_definitions_of(const UserScopes& scopes, std::vector<const char*>& out);

}  // namespace morvad::directory
