// The directory releases the program knows, and which one is in force.
#pragma once

#include <cstdio>
#include <string>

namespace morvad::directory {

inline constexpr int TEXTLEN = 25;  // at most 24 characters and a zero

extern char DIREC[TEXTLEN];          // release code in force, "96A"; empty for none
extern char PREVDIREC[TEXTLEN];      // release code before the current message header
extern char MSTYPEVER[TEXTLEN];      // message version in force; "S" selects S.93A
extern char PREVMSTYPEVER[TEXTLEN];  // message version before the current message header
extern int DIRECNO;                    // directory code 1 up (registry order), 0 for none

// No release in force; the releases after D.99A known only with
// `later_releases` (-X) until the next reset.
void reset(bool later_releases = false);

// Select a release by the name given with -D; 1 when supported, else 0. The
// releases after D.99A are known only under -X (see reset).
int findTheDIREC(const char* name);

// The directory code of a release name as -D takes it (blanks trimmed, upper
// case: "D.96A", "S.93A", "91.1"), or 0 when this run knows no such name;
// `version` tells an S. name.
int release_code(const char* name, bool* version);

// Set the directory code from a release code such as "96A"; warns when unknown
// (without -X, the codes of the later releases are unknown).
void findDirec(const char* code);

// Prompt, wait for Enter, and list the supported directory names on standard error.
void dirinfo(std::FILE* prompt = stdin);

// The list dirinfo writes after its prompt: "supported directories:", the
// names, an empty line.
std::string supported_directories();

// Copy at most TEXTLEN-1 bytes of s into dst (zero-terminated).
void copy_text(char* dst, const char* s, int n);

// Trim blanks at both ends and upper-case, in place.
void clean_text(char* s);

}  // namespace morvad::directory
