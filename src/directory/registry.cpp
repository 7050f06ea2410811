#include "directory/registry.hpp"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "directory/registry_data.hpp"
#include "io/messages.hpp"

namespace morvad::directory {

namespace {

// The registry entry of a release name known in this run, or nullptr: the
// later releases only with `later`.
const RegistryName* known_name(const char* name, bool later) {
    const int known = later ? static_cast<int>(std::size(registry_names)) : EARLY_NAMES;
    for (int i = 0; i < known; ++i)
        if (std::strcmp(name, registry_names[i].name) == 0) return &registry_names[i];
    return nullptr;
}

}  // namespace

ReleaseName resolve_release(const char* name, bool later) {
    if (std::strcmp(name, "DEFAULT") == 0) return {ReleaseName::DEFAULT, 0};
    if (const RegistryName* r = known_name(name, later))
        return {r->name[0] == 'S' ? ReleaseName::VERSION : ReleaseName::RELEASE, code_number(r->code, later)};
    if (name[0] == 'I' && name[1] == '.' && name[2] != '\0') {
        const std::string release = std::string("D.") + (name + 2);
        if (const RegistryName* r = known_name(release.c_str(), later))
            return {ReleaseName::INTERACTIVE, code_number(r->code, later)};
    }
    return {};
}

int code_number(const char* code, bool later) {
    // The directory code follows the order of distinct release codes (93A
    // serves D.93A and S.93A).
    const int known = later ? RELEASE_CODES : EARLY_CODES;
    for (int i = 0; i < known; ++i)
        if (std::strcmp(code, release_codes[i]) == 0) return i + 1;
    return 0;
}

const char* code_text(int code) { return release_codes[code - 1]; }

void dirinfo(std::FILE* prompt) {
    say("<enter> to continue...");
    std::fflush(ERR);
    std::getc(prompt);
    say("%s", supported_directories().c_str());
}

std::string supported_directories() {
    std::string list = "supported directories:\n";
    // The releases of the built-in set; the later ones are not listed.
    char cell[16];
    for (const char* name : directory_list) {
        if (name != nullptr) {
            std::snprintf(cell, sizeof cell, "%-8s", name);
            list += cell;
        } else {
            list += '\n';
        }
    }
    list += '\n';
    return list;
}

}  // namespace morvad::directory
