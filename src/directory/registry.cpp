#include "directory/registry.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "directory/lookup.hpp"
#include "directory/registry_data.hpp"
#include "io/messages.hpp"

namespace morvad::directory {

char DIREC[TEXTLEN];
char PREVDIREC[TEXTLEN];
char MSTYPEVER[TEXTLEN];
char PREVMSTYPEVER[TEXTLEN];
int DIRECNO;

namespace {

// Whether this run knows the releases after D.99A (-X), as reset was told.
bool later_known = false;

// The registry names and release codes known in this run: the later releases
// only under -X. The directory code follows the order of distinct release
// codes (93A serves D.93A and S.93A).
int known_names() { return later_known ? static_cast<int>(std::size(registry_names)) : EARLY_NAMES; }
int known_codes() { return later_known ? RELEASE_CODES : EARLY_CODES; }

// The registry entry of a release name (blanks trimmed, upper case) known in
// this run, or nullptr.
const RegistryName* known_name(const char* name) {
    for (int i = 0; i < known_names(); ++i)
        if (std::strcmp(name, registry_names[i].name) == 0) return &registry_names[i];
    return nullptr;
}

// The directory code (1 up) of a release code known in this run, or 0.
int code_number(const char* code) {
    for (int i = 0; i < known_codes(); ++i)
        if (std::strcmp(code, release_codes[i]) == 0) return i + 1;
    return 0;
}

}  // namespace

void reset(bool later_releases) {
    later_known = later_releases;
    DIREC[0] = PREVDIREC[0] = MSTYPEVER[0] = PREVMSTYPEVER[0] = '\0';
    DIRECNO = 0;
    select_tables();
}

void copy_text(char* dst, const char* s, int n) {
    if (n > TEXTLEN - 1) n = TEXTLEN - 1;
    int i = 0;
    for (; i < n && s[i] != '\0'; ++i) dst[i] = s[i];
    dst[i] = '\0';
}

void clean_text(char* s) {
    int n = static_cast<int>(std::strlen(s));
    while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
    int lead = 0;
    while (s[lead] == ' ') ++lead;
    std::memmove(s, s + lead, static_cast<std::size_t>(n - lead + 1));
    for (char* p = s; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

int release_code(const char* name, bool* version) {
    const RegistryName* r = known_name(name);
    if (r == nullptr) return 0;
    *version = r->name[0] == 'S';
    return code_number(r->code);
}

int findTheDIREC(const char* name) {
    char text[TEXTLEN];
    copy_text(text, name, TEXTLEN - 1);
    clean_text(text);

    if (const RegistryName* r = known_name(text)) {
        std::strcpy(DIREC, r->code);
        if (r->name[0] == 'S') std::strcpy(MSTYPEVER, "S");
        findDirec(DIREC);
        return 1;
    }
    if (text[0] == 'I') {
        text[0] = 'D';
        say("You specified an interactive directory to be used\n"
            "Use the -I option to make use of interactive directories\n"
            "For now I'll assume '%s' and try again\n",
            text);
        return findTheDIREC(text);
    }
    return 0;
}

void findDirec(const char* code) {
    DIRECNO = code_number(code);
    select_tables();
    if (DIRECNO == 0) warn("Warning: I don't know of directory '%s'\n", code);
}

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
