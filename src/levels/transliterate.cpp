#include "levels/transliterate.hpp"

#include "driver/byteio.hpp"

namespace morvad::levels {

using io::CPUT;
using io::FEOF;
using io::FGETC;

namespace {

// Drop bytes up to and including the next line feed (or the end of input).
void skip_line() {
    while (FGETC() != '\n' && !FEOF()) {
    }
}

// The frame both directions share: leading comments, the -R line handling,
// the header match count; `emit` writes the output for one byte and returns
// false when the input ended inside it.
template <class Emit>
void transliterate(const char* pattern, Emit emit, bool plus_is_es, unsigned char es_b) {
    int c = FGETC();
    if (REMOVE_COMMENTS) {
        while (c == ';' && !FEOF()) {
            skip_line();
            c = FGETC();
        }
    }
    int match = 0;
    for (;;) {
        if (FEOF()) return;
        if (REMOVE_COMMENTS) {
            if (c == '\n') {
                CPUT('\n');
                do {
                    c = FGETC();
                    if (FEOF()) break;
                    if (c == ';') {
                        skip_line();
                        c = FEOF() ? io::EOF_VALUE : '\n';
                        if (FEOF()) break;
                    }
                } while (c == '\n');
            }
            if (FEOF()) return;
        }
        if (match == 8) match = 0;
        char p = pattern[match];
        if (c == p || (plus_is_es && p == '+' && c == es_b))
            ++match;
        else
            match = 0;
        if (!emit(c, match == 8)) return;
        c = FGETC();
    }
}

}  // namespace

void AB(const Seps& a, const Seps& b) {
    transliterate(
        "UNB+UNOA",
        [&](int c, bool header) {
            if (header) {
                CPUT('B');
            } else if (c == a.es) {
                CPUT(b.es);
            } else if (c == a.cs) {
                CPUT(b.cs);
            } else if (c == a.st) {
                CPUT(b.st);
            } else if (c == a.rc) {
                // The released byte is copied as it stands; a release
                // character as the last byte of the input is kept.
                int n = FGETC();
                if (FEOF()) {
                    CPUT(c);
                    return false;
                }
                CPUT(n);
            } else {
                CPUT(c);
            }
            return true;
        },
        false, b.es);
}

void BA(const Seps& a, const Seps& b) {
    transliterate(
        "UNB+UNOB",
        [&](int c, bool header) {
            if (header) {
                CPUT('A');
            } else if (c == a.es || c == a.cs || c == a.st || c == a.rc) {
                CPUT(a.rc);
                CPUT(c);
            } else if (c == b.es) {
                CPUT(a.es);
            } else if (c == b.cs) {
                CPUT(a.cs);
            } else if (c == b.st) {
                CPUT(a.st);
            } else {
                CPUT(c);
            }
            return true;
        },
        true, b.es);
}

}  // namespace morvad::levels
