#include "convert/to_compressed.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/layout.hpp"
#include "convert/total.hpp"
#include "convert/writer.hpp"
#include "directory/header.hpp"
#include "driver/byteio.hpp"
#include "driver/messages.hpp"

namespace morvad::convert {

namespace {

// Bytes of a field that cannot be written at this level: a level B separator
// (there is no release character to protect it) or a NUL byte.
int dropped;

// The bytes prt_field cannot copy as they stand, for the separator set last used.
struct Specials {
    Seps seps{0, 0, 0, 0};
    unsigned char is[256] = {};
} specials;

inline const unsigned char* special_bytes(const Seps& s) {
    if (std::memcmp(&specials.seps, &s, sizeof s) != 0 || !specials.is[0]) {
        std::memset(specials.is, 0, sizeof specials.is);
        specials.is[0] = specials.is[s.es] = specials.is[s.cs] = specials.is[s.st] = 1;
        if (s.rc != 0) specials.is[s.rc] = 1;
        specials.seps = s;
    }
    return specials.is;
}

// The length of text without its trailing spaces; eight bytes a step. The
// text area has room for at least eight bytes.
inline std::size_t without_trailing_spaces(const char* text, std::size_t count) {
    constexpr std::uint64_t SPACES = 0x2020202020202020ull;
    while (count >= 8) {
        std::uint64_t w;
        std::memcpy(&w, text + count - 8, 8);
        w ^= SPACES;
        if (w != 0) {
            // The last bytes in memory are the most significant on a
            // little-endian machine; elsewhere fall back to bytes.
            if constexpr (std::endian::native == std::endian::little)
                return count - static_cast<std::size_t>(std::countl_zero(w) / 8);
            break;
        }
        count -= 8;
    }
    if (count == 0) return 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The last few: one word from the start, bytes past count read as blanks.
        std::uint64_t w;
        std::memcpy(&w, text, 8);
        w = (w & (~0ull >> (64 - 8 * count))) | (SPACES & ~(~0ull >> (64 - 8 * count)));
        w ^= SPACES;
        return w == 0 ? 0 : 8 - static_cast<std::size_t>(std::countl_zero(w) / 8);
    }
    while (count > 0 && text[count - 1] == ' ') --count;
    return count;
}

}  // namespace

void prt_field(char* text, char type, std::size_t count, const Seps& s) {
    std::size_t start = 0;
    const char* one = nullptr;  // "1" or "-" written in place of an empty field
    if (type == 'N') {
        cntnum += value_of(text, count);
        bool minus = count > 0 && text[0] == '-';
        bool zero = false;
        std::size_t i = 0;
        for (; i < count && (text[i] == '0' || text[i] == '-' || text[i] == ' '); ++i) {
            if (text[i] == '0') zero = true;
            text[i] = ' ';
        }
        start = i;
        if (i == count && zero) {
            text[count - 1] = '0';
            start = count - 1;
        } else if (i > 0 && minus) {
            text[i - 1] = '-';
            start = i - 1;
        }
        if (start >= count && force) {
            if (count > 0) {
                text[count - 1] = '1';
                start = count - 1;
            } else {
                one = "1";
            }
            cntnum += 1;
        }
    } else if (type == 'n') {
        cntnum += value_of(text, count);
    } else {
        count = without_trailing_spaces(text, count);
        if (count == 0 && force) {
            text[0] = '-';
            one = "-";
        }
    }
    if (one != nullptr) {
        cprintf_char(s, one[0]);
        return;
    }
    const unsigned char* special = special_bytes(s);
    for (std::size_t i = start; i < count;) {
        std::size_t j = i;
        while (j < count && !special[static_cast<unsigned char>(text[j])]) ++j;
        cprintf_data(s, text + i, j - i);
        if (j == count) break;
        unsigned char c = static_cast<unsigned char>(text[j]);
        if (c == 0 || s.rc == 0)
            ++dropped;
        else
            cprintf_pair(s, static_cast<char>(s.rc), static_cast<char>(c));
        i = j + 1;
    }
}

int to_compr(const char* definition, const Seps& s, bool at, bool cr) {
    bool num = false;
    int fieldno = 0;
    bool count_segment = std::strncmp(definition, "CNT", 3) == 0;
    bool at_end = false;

    char tag[8] = {definition[0], definition[1], definition[2]};
    prt_field(tag, 'A', 3, s);

    const char* p = definition + 4;
    while (*p == '+' || *p == ':') {
        FieldSpec f = field_spec(p);
        // Read up to width bytes; a line feed ends the field early and the end
        // of the input ends it for good.
        int line = io::LINENO;
        std::size_t count = 0;
        std::size_t width = f.width > 0 ? static_cast<std::size_t>(f.width) : 0;
        if (width > FIELDSIZE - 1) width = FIELDSIZE - 1;
        if (!at_end) count = io::read_field(field, width, &at_end);
        cprintf_char(s, static_cast<char>(*p == '+' ? s.es : s.cs));
        dropped = 0;
        if (num) {
            char total[TOTAL_TEXT] = {};
            prtCntNum(total);
            prt_field(total, f.type, std::strlen(total), s);
            num = false;
        } else {
            prt_field(field, f.type, count, s);
        }
        if (dropped > 0)
            say("Warning: %d byte%s of data left out at line %d (no way to write %s at this level)\n", dropped,
                dropped == 1 ? "" : "s", line, s.rc == 0 ? "separators or NUL" : "NUL");
        ++fieldno;
        if (directory::inUNH && (fieldno == 3 || fieldno == 4)) directory::header_field(fieldno, field, count);
        if (count_segment && DOCNTNUM && count >= 3 && std::strncmp(field, "NUM", 3) == 0) num = true;
        p = f.next;
    }
    cprintf_char(s, static_cast<char>(s.st));
    if (at) cprintf_char(s, '@');
    if (cr) cprintf_char(s, '\r');
    cprintf_char(s, '\n');
    return io::FGETC();
}

}  // namespace morvad::convert
