// The directory releases the program knows: the one resolver of release names
// and the one of release codes, and the directory list. Which release is in
// force is directory/in_force's.
#pragma once

#include <cstdio>
#include <string>

namespace morvad::directory {

// What a release name names in this run.
struct ReleaseName {
    enum Kind {
        NONE,         // no release of this run
        RELEASE,      // "D.96A", "91.1"
        VERSION,      // "S.93A": the message version S of its release
        INTERACTIVE,  // "I.97A": the interactive release of "D.97A" (whether it has a table or not)
        DEFAULT,      // "DEFAULT": the default table alone
    } kind = NONE;
    int code = 0;  // directory code, 1 up (registry order); 0 for NONE and DEFAULT
};

// A clean release name (blanks trimmed, upper case) as -D, -layout and the
// sections of -T files give it. The releases after D.99A are known only with
// `later` (-X).
ReleaseName resolve_release(const char* name, bool later);

// The directory code (1 up) of a release code ("96A") known in this run, or 0.
int code_number(const char* code, bool later);

// The release code ("96A") of a directory code (1 up).
const char* code_text(int code);

// Prompt, wait for Enter, and list the supported directory names on standard error.
void dirinfo(std::FILE* prompt = stdin);

// The list dirinfo writes after its prompt: "supported directories:", the
// names, an empty line.
std::string supported_directories();

}  // namespace morvad::directory
