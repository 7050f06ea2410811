// Release names as -D and -layout take them, as message headers give them and
// as sections of -T files name them: blanks trimmed at both ends, upper case.
// It depends on nothing: the reader of definition files uses it, and so does
// the table generator, before any table or registry exists.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

namespace morvad::directory {

// Cleans the n bytes at s in place: the clean name begins at s; returns its
// length.
inline std::size_t clean_name(char* s, std::size_t n) {
    while (n > 0 && s[n - 1] == ' ') --n;
    std::size_t lead = 0;
    while (lead < n && s[lead] == ' ') ++lead;
    n -= lead;
    std::memmove(s, s + lead, n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    return n;
}

inline std::string clean_name(std::string s) {
    s.resize(clean_name(s.data(), s.size()));
    return s;
}

}  // namespace morvad::directory
