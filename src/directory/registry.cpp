#include "directory/registry.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/messages.hpp"

namespace morvad::directory {

char DIREC[TEXTLEN];
char PREVDIREC[TEXTLEN];
char MSTYPEVER[TEXTLEN];
char PREVMSTYPEVER[TEXTLEN];
int DIRECNO;

namespace {

struct Release {
    const char* name;
    const char* code;
};

// In the order names are compared; the directory code follows the order of
// distinct release codes (93A serves D.93A and S.93A).
constexpr Release registry[] = {
    {"91.1", "911"},  {"91.2", "912"},  {"92.1", "921"},  {"93.2", "932"},  {"D.93A", "93A"},
    {"S.93A", "93A"}, {"D.94A", "94A"}, {"D.94B", "94B"}, {"D.95A", "95A"}, {"D.95B", "95B"},
    {"D.96A", "96A"}, {"D.96B", "96B"}, {"D.97A", "97A"}, {"D.97B", "97B"}, {"D.98A", "98A"},
    {"D.98B", "98B"}, {"D.99A", "99A"},
};

constexpr const char* codes[] = {"911", "912", "921", "932", "93A", "94A", "94B", "95A",
                                 "95B", "96A", "96B", "97A", "97B", "98A", "98B", "99A"};

}  // namespace

void reset() {
    DIREC[0] = PREVDIREC[0] = MSTYPEVER[0] = PREVMSTYPEVER[0] = '\0';
    DIRECNO = 0;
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

int findTheDIREC(const char* name) {
    char text[TEXTLEN];
    copy_text(text, name, TEXTLEN - 1);
    clean_text(text);

    for (const Release& r : registry) {
        if (std::strcmp(text, r.name) == 0) {
            std::strcpy(DIREC, r.code);
            if (std::strcmp(r.name, "S.93A") == 0) std::strcpy(MSTYPEVER, "S");
            findDirec(DIREC);
            return 1;
        }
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
    for (int i = 0; i < 16; ++i) {
        if (std::strcmp(code, codes[i]) == 0) {
            DIRECNO = i + 1;
            return;
        }
    }
    DIRECNO = 0;
    say("Warning: I don't know of directory '%s'\n", code);
}

void dirinfo(std::FILE* prompt) {
    say("<enter> to continue...");
    std::fflush(ERR);
    std::getc(prompt);
    say("%s", directory_list().c_str());
}

std::string directory_list() {
    std::string list = "supported directories:\n";
    static constexpr const char* lines[5][7] = {
        {"91.1", "91.2", "92.1", "93.2", "D.93A", "S.93A", nullptr},
        {"D.94A", "D.94B", "D.95A", "D.95B", "D.96A", "D.96B", "I.96B"},
        {"D.97A", "I.97A", "D.97B", "I.97B", nullptr, nullptr, nullptr},
        {"D.98A", "I.98A", "D.98B", "I.98B", nullptr, nullptr, nullptr},
        {"D.99A", "I.99A", nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    char cell[16];
    for (const auto& line : lines) {
        for (const char* name : line) {
            if (name == nullptr) continue;
            std::snprintf(cell, sizeof cell, "%-8s", name);
            list += cell;
        }
        list += '\n';
    }
    list += '\n';
    return list;
}

}  // namespace morvad::directory
