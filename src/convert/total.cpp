#include "convert/total.hpp"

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

double value_of(const char* text, std::size_t n) {
    char tmp[TOTAL_TEXT + 128];
    if (n >= sizeof tmp) n = sizeof tmp - 1;
    std::memcpy(tmp, text, n);
    tmp[n] = '\0';
    return std::strtod(tmp, nullptr);
}

}  // namespace morvad::convert
