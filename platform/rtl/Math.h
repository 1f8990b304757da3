#pragma once

#include <cstdint>

// Number semantics of the stored texts and the kernel's arithmetic, which follow
// Delphi rather than C++: rounding is half to even, truncation clamps before it converts.

// Rounds to the nearest integer; a value exactly halfway goes to the even neighbour
// (Round(2.5) = 2, Round(3.5) = 4, Round(-2.5) = -2). NaN gives 0; values beyond the
// 64-bit range clamp to its ends.
int64_t Round(double value);

// The integer part toward zero, clamped to the 64-bit range (NaN gives 0).
int64_t Trunc(double value);

// The fractional part, with the sign of the value (Frac(-2.75) = -0.75).
double Frac(double value);

// number * numerator / denominator with a 64-bit intermediate product, rounded to the nearest
// integer with halves away from zero (MulDiv(3, 1, 2) = 2, MulDiv(-3, 1, 2) = -2). A zero
// denominator or a result outside the 32-bit range gives -1, as the system call answers.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);
