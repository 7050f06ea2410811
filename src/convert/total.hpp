// The running total of a message's numeric values, written into the count
// segment CNT under -num.
#pragma once

#include <cstddef>

namespace morvad::convert {

extern double cntnum;  // running total, reset at every message header
extern int INCNTNUM;   // 1 while a CNT segment is converted

// Room for the text of any total: the largest finite double has 309 integer
// digits; with sign, point, 18 decimals and the zero that is 330 bytes.
inline constexpr std::size_t TOTAL_TEXT = 400;

// The text of the total: "%.18f" with trailing zeros (and a bare point) removed.
void prtCntNum(char* buf);

// The number a text begins with, read as strtod reads it; 0 if none.
double value_of(const char* text, std::size_t n);

// The same for a text of n bytes that is also zero-terminated (any length).
double value_of_terminated(const char* text, std::size_t n);

void reset_total();

}  // namespace morvad::convert
