/*
 * Converts settings text to numbers and numbers back to text. Full-width ASCII forms and the
 * ideographic space are first narrowed to ASCII. TextToInt then reads a saturating integer and
 * TextToAngle reads a float with an optional exponent; instead of failing, each gives 0 or a
 * clamped value. SixDigitText prints a float with six significant digits in the style of %g,
 * rounding its exact decimal expansion by hand. ApplyCeilingRule reads that printed text to round
 * up, so its result follows the six-digit text rather than the float itself, and LinkedValue
 * passes a size-over-divisor quotient through it.
 */
#include "settings/rules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace tamberlo::settings {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Values at or beyond the int32 limits clamp to them.
int32_t Saturate(double v) {
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);  // truncates toward zero
}

}  // namespace

std::string NarrowFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // Three bytes must remain; a cut-off sequence passes through byte by byte.
    if (b0 == 0xEF && i + 2 < text.size()) {
      // U+FF01..U+FF3F: EF BC 81..BF; U+FF40..U+FF5E: EF BD 80..9E.
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      if (b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) {
        // EF BC 81 (U+FF01) becomes 0x21 '!', and so on up to U+FF3F → 0x5F; the second range
        // gives 0x60 to 0x7E.
        out.push_back(static_cast<char>(0x21 + (b2 - 0x81)));
        i += 3;
        continue;
      }
      if (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) {
        out.push_back(static_cast<char>(0x60 + (b2 - 0x80)));
        i += 3;
        continue;
      }
    }
    // E3 80 80 is U+3000, the ideographic space.
    if (b0 == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0x80) {
      out.push_back(' ');
      i += 3;
      continue;
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

int32_t TextToInt(std::string_view text) {
  const std::string s = NarrowFullWidth(text);
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    // Stopping at 2^32 keeps value × 10 well inside int64 while the value already exceeds every
    // int32, so the clamps below apply: "99999999999" gives 2147483647.
    if (value <= int64_t{1} << 32)
      value = value * 10 + (s[i] - '0');  // past that it stays saturated
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

float TextToAngle(std::string_view text) {
  const std::string s = NarrowFullWidth(text);
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  const size_t sign_at = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t number_at = i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // No digits, as in "" or "-.e5", gives 0.
  if (digits == 0) return 0.0f;
  // An exponent counts only when digits follow it.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  float value = 0.0f;
  // The sign was stepped over before number_at because from_chars refuses a leading '+'; it is
  // applied after parsing.
  const auto result = std::from_chars(s.data() + number_at, s.data() + i, value);
  // Out-of-range input such as "1e50" gives 0, as does any parse error.
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0f;
  return (s[sign_at] == '-') ? -value : value;
}

std::string SixDigitText(float q) {
  const double v = q;
  // Zero keeps its sign, so -0.0f prints "-0".
  if (v == 0.0) return std::signbit(v) ? "-0" : "0";
  // Every float has a finite decimal expansion of at most 112 significant
  // digits; print it exactly and round by hand, half away from zero.
  char buf[160];
  // %.120e gives 121 significant digits, which holds the exact value and guarantees that digits[6]
  // exists.
  std::snprintf(buf, sizeof buf, "%.120e", v);
  std::string_view t(buf);
  const bool negative = t[0] == '-';
  if (negative) t.remove_prefix(1);
  const size_t e_at = t.find('e');
  std::string digits;
  for (size_t i = 0; i < e_at; ++i)
    if (IsDigit(t[i])) digits.push_back(t[i]);
  int exponent = std::stoi(std::string(t.substr(e_at + 1)));
  std::string six = digits.substr(0, 6);
  // Only the seventh digit decides: 1.2345650 gives 123457, and a carry through all nines, as with
  // 9999995, gives 100000 and raises the exponent.
  if (digits[6] >= '5') {
    int pos = 5;
    while (pos >= 0 && six[pos] == '9') six[pos--] = '0';
    if (pos < 0) {
      six = "100000";
      ++exponent;
    } else {
      ++six[pos];
    }
  }
  std::string out = negative ? "-" : "";
  // As with %g, exponent form is used below 1e-4 and at 1e6 or above: 1234567 gives "1.23457e+06".
  if (exponent < -4 || exponent >= 6) {
    std::string mantissa = six.substr(0, 1);
    std::string fraction = six.substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) mantissa += "." + fraction;
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return out + mantissa + exp_text;
  }
  std::string whole, fraction;
  if (exponent >= 0) {
    whole = six.substr(0, static_cast<size_t>(exponent) + 1);
    fraction = six.substr(static_cast<size_t>(exponent) + 1);
  } else {
    whole = "0";
    // The float nearest 0.00123 rounds to the six digits 123000 with exponent −3; two zeros go
    // before them, and stripping the trailing zeros gives "0.00123".
    fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + six;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  out += whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

int32_t ApplyCeilingRule(float q) {
  if (std::isnan(q)) return 0;
  if (std::isinf(q)) return q > 0 ? 2 : 0;
  const std::string text = SixDigitText(q);
  const size_t point = text.find('.');
  // A printed fraction means rounding up: 2.5 prints "2.5" and gives 2 + 1 = 3. A whole text keeps
  // the value: 2.0000002f prints "2" and gives 2.
  if (point != std::string::npos) {
    const int64_t before = TextToInt(std::string_view(text).substr(0, point));
    return Saturate(static_cast<double>(before + 1));
  }
  return Saturate(q);
}

int32_t LinkedValue(int32_t image_size, int32_t divisor) {
  double q;
  if (divisor == 0) {
    // Division by zero gives an infinity, or no number at all for 0 / 0.
    q = image_size > 0   ? std::numeric_limits<double>::infinity()
        : image_size < 0 ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::quiet_NaN();
  } else {
    q = static_cast<double>(image_size) / static_cast<double>(divisor);
  }
  // The quotient is narrowed to float before the rule, so the float's six-digit text decides the
  // result.
  return ApplyCeilingRule(static_cast<float>(q));
}

}  // namespace tamberlo::settings
