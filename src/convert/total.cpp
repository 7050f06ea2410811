#include "convert/total.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morvad::convert {

double cntnum;
int INCNTNUM;

void reset_total() {
    cntnum = 0;
    INCNTNUM = 0;
}

void prtCntNum(char* buf) {
    int n = std::snprintf(buf, TOTAL_TEXT, "%.18f", cntnum);
    if (n < 0) n = 0;
    if (n >= static_cast<int>(TOTAL_TEXT)) n = static_cast<int>(TOTAL_TEXT) - 1;
    // Only a fixed-notation number has decimals to trim (not "inf" or "nan").
    if (std::strchr(buf, '.') == nullptr) return;
    while (n > 0 && buf[n - 1] == '0') buf[--n] = '\0';
    if (n > 0 && buf[n - 1] == '.') buf[--n] = '\0';
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common numeric texts (blanks, a sign, up to 15 significant digits with
// an optional decimal point) are read here; the result is the one strtod
// gives, since both operands of the one division are exact. Anything else
// (exponents, hexadecimal, inf, nan, long digit strings) returns false.
bool quick_value(const char* t, std::size_t n, double* out) {
    std::size_t i = 0;
    while (i < n && t[i] == ' ') ++i;
    bool minus = false;
    if (i < n && (t[i] == '-' || t[i] == '+')) minus = t[i++] == '-';
    // Most texts have at most 15 digits after their leading zeros: no digit
    // can then be one too many (leading zeros add nothing to the mantissa).
    {
        std::size_t z = i;
        while (z < n && t[z] == '0') ++z;
        std::size_t j = z;
        std::uint64_t m = 0;
        unsigned d;
        while (j < n && (d = static_cast<unsigned char>(t[j]) - '0') <= 9) {
            m = m * 10 + d;
            ++j;
        }
        std::size_t whole = j - z, decimals = 0;
        if (j < n && t[j] == '.') {
            std::size_t f = ++j;
            while (j < n && (d = static_cast<unsigned char>(t[j]) - '0') <= 9) {
                m = m * 10 + d;
                ++j;
            }
            decimals = j - f;
        }
        if (whole + decimals <= 15) {
            if (j < n) {
                char c = t[j];
                // What strtod might read further: an exponent, hexadecimal digits, inf or nan.
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\t' || c == '\n' || c == '\v' ||
                    c == '\f' || c == '\r')
                    return false;
            }
            if (j == i || (j == i + 1 && t[i] == '.')) return false;  // no digit at all
            double v = static_cast<double>(m) / POW10[decimals];
            *out = minus ? -v : v;
            return true;
        }
    }
    std::uint64_t mantissa = 0;
    int significant = 0, decimals = 0;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (mantissa != 0 || c != '0') {
                if (++significant > 15) return false;
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (point) ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (i < n) {
        char c = t[i];
        // What strtod might read further: an exponent, hexadecimal digits, inf or nan.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\t' || c == '\n' || c == '\v' ||
            c == '\f' || c == '\r')
            return false;
    }
    if (!digits) return false;
    if (decimals > 22) return false;
    double v = static_cast<double>(mantissa) / POW10[decimals];
    *out = minus ? -v : v;
    return true;
}

}  // namespace

double value_of_terminated(const char* text, std::size_t n) {
    double v;
    return quick_value(text, n, &v) ? v : std::strtod(text, nullptr);
}

double value_of(const char* text, std::size_t n) {
    double v;
    if (quick_value(text, n, &v)) return v;
    char tmp[TOTAL_TEXT + 128];
    if (n >= sizeof tmp) n = sizeof tmp - 1;
    std::memcpy(tmp, text, n);
    tmp[n] = '\0';
    return std::strtod(tmp, nullptr);
}

}  // namespace morvad::convert
