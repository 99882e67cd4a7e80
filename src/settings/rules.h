// The number rules of the settings panel, shared by the desktop tool and the
// command line: how a control text reads as a number, and the ceiling rule
// that links a count with a pixel size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamberlo::settings {

// Replaces every full-width form U+FF01..U+FF5E by its ASCII character
// (U+FF10 "０" becomes "0") and the ideographic space U+3000 by a blank.
// Everything else, invalid UTF-8 included, is kept byte for byte.
std::string NarrowFullWidth(std::string_view text);

// The text-to-integer rule: full-width forms narrowed, leading blanks
// skipped, an optional sign, then the decimal digits up to the first other
// character. A text without digits reads as 0 ("12abc" -> 12, "abc" -> 0).
// Values beyond the 32-bit range are held at its ends.
int32_t TextToInt(std::string_view text);

// The angle box read as a single-precision number: full-width forms
// narrowed, leading blanks skipped, then the longest decimal number at the
// start ("-12.5e1x" -> -125). A text that does not begin with a number reads
// as 0, and so does a number too large for a float (no infinity ever comes
// out, so a rotation always gets a finite angle).
float TextToAngle(std::string_view text);

// The text "%.6g" gives for q, except that a remainder of exactly one half
// rounds away from zero. Finite values only.
std::string SixDigitText(float q);

// The ceiling rule: the smallest whole number of parts or pixels that covers
// q, decided on q's six-digit text. A text with a "." gives the integer read
// from the text before the point plus 1; a text without gives q truncated
// toward zero. +inf gives 2, -inf and NaN give 0. 333.33334 -> 334,
// 99999.99 -> 99999, 1234567 -> 2, -0.5 -> 1, 6.90498e-6 -> 7, 5e-5 -> 0.
int32_t ApplyCeilingRule(float q);

// The linked value of a direction: the ceiling rule applied to
// image_size / divisor (divided in double precision, then rounded to single
// precision). Gives the pixel size from a count and the count from a pixel
// size. A divisor of 0 gives 2 (0 for an image size of 0 or below).
int32_t LinkedValue(int32_t image_size, int32_t divisor);

}  // namespace tamberlo::settings
