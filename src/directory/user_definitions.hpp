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

// No -T file read; sections may name the releases after D.99A only with
// `later_releases` (-X).
void reset_user_definitions(bool later_releases = false);

// Reads and checks a -T file and lays it over the files before it. Returns
// the message of its first fault (with the line end), or an empty string.
std::string add_definition_file(const char* path);

// The scopes of a release (directory code, 0 for none): the section of its
// interactive release, the section of the release (of its message version S
// where `version`), the definitions outside sections; all nullptr while no
// -T file was read.
UserScopes user_scopes_for(int code, bool version);

// Takes over the release in force, as user_scopes_for: the release in force
// (directory/in_force) calls it wherever the release changes, and the files
// read later keep it.
void select_user_scopes(int code, bool version);

// The first definition of a tag index in the scopes, or nullptr.
inline const char* find_user(const std::uint16_t* slot, const UserScopes& u, int index, bool interactive) {
    int s = slot[index];
    if (s == 0) return nullptr;
    if (interactive && u.scope[0] != nullptr && u.scope[0][s] != nullptr) return u.scope[0][s];
    if (u.scope[1] != nullptr && u.scope[1][s] != nullptr) return u.scope[1][s];
    return u.scope[2] != nullptr ? u.scope[2][s] : nullptr;
}

// Every user definition the scopes hold, the first for each tag.
void user_definitions_of(const UserScopes& scopes, std::vector<const char*>& out);

}  // namespace morvad::directory
