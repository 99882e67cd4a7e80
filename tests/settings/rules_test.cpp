/*
 * Checks the settings rules against worked tables: reading an integer from typed text, turning a
 * quotient into a linked count, and reading an angle. TextToInt reads a sign and digits, ASCII or
 * full-width, after leading blanks, and holds the result at the 32-bit ends. ApplyCeilingRule is
 * checked together with SixDigitText, the six-significant-digit text it works from. LinkedValue is
 * checked on the settings panel's own examples and against a plain ceiling over the range where
 * the two agree. TextToAngle reads only the leading number and gives 0 when no finite float can be
 * read.
 */
#include "settings/rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using tamberlo::settings::ApplyCeilingRule;
using tamberlo::settings::LinkedValue;
using tamberlo::settings::SixDigitText;
using tamberlo::settings::TextToAngle;
using tamberlo::settings::TextToInt;

// One row of the integer table: the typed text and the value TextToInt must give for it.
struct IntCase {
  const char* text;
  int32_t expected;
};

class TextToIntTest : public testing::TestWithParam<IntCase> {};

// The text goes into the failure message, so a broken row is named by its input.
TEST_P(TextToIntTest, ReadsLikeTheRule) {
  EXPECT_EQ(TextToInt(GetParam().text), GetParam().expected) << GetParam().text;
}

// The number ends at the first character that is not a digit: "4 2" gives 4 and "1.9" gives 1.
// Leading blanks may be a space, a tab or the ideographic space. A sign with no digits after it
// gives 0. Full-width digits may mix with ASCII ones ("1２3" gives 123), but a full-width letter
// ends the number ("１２ａ3" gives 12).
INSTANTIATE_TEST_SUITE_P(
    Table, TextToIntTest,
    testing::Values(IntCase{"12abc", 12}, IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"-", 0},
                    IntCase{"-5", -5}, IntCase{"+7", 7}, IntCase{"  42", 42}, IntCase{"\t-3x", -3},
                    IntCase{"4 2", 4}, IntCase{"0012", 12}, IntCase{"1.9", 1},
                    // full-width digits and signs, the ideographic space
                    IntCase{"１２３", 123}, IntCase{"－４５", -45}, IntCase{"＋８", 8},
                    IntCase{"　９", 9}, IntCase{"1２3", 123}, IntCase{"１２ａ3", 12},
                    // other wide characters end the number
                    IntCase{"12个", 12}, IntCase{"个12", 0},
                    // beyond the 32-bit range the value is held at its ends
                    IntCase{"2147483647", 2147483647}, IntCase{"2147483648", 2147483647},
                    IntCase{"99999999999999999999", 2147483647},
                    IntCase{"-2147483648", -2147483647 - 1},
                    IntCase{"-99999999999999999999", -2147483647 - 1}));

// One row of the ceiling table: the quotient, its six-digit text and the integer the rule makes of
// it.
struct CeilingCase {
  float q;
  const char* text;
  int32_t expected;
};

class CeilingRuleTest : public testing::TestWithParam<CeilingCase> {};

// Both checks run on the same quotient, so a changed result can be told apart from a changed text.
TEST_P(CeilingRuleTest, TextAndResult) {
  const CeilingCase& c = GetParam();
  EXPECT_EQ(SixDigitText(c.q), c.text);
  EXPECT_EQ(ApplyCeilingRule(c.q), c.expected) << c.q;
}

// Several rows differ from the plain ceiling of the quotient: -0.5 gives 1, 99999.99 gives 99999
// and 1234567 gives 2. Those rows fix the rule's exact behaviour, not the ceiling.
INSTANTIATE_TEST_SUITE_P(
    Table, CeilingRuleTest,
    testing::Values(CeilingCase{333.33334f, "333.333", 334}, CeilingCase{1000.0f, "1000", 1000},
                    CeilingCase{0.0f, "0", 0}, CeilingCase{-1.0f, "-1", -1},
                    CeilingCase{-0.5f, "-0.5", 1}, CeilingCase{99999.99f, "100000", 99999},
                    CeilingCase{1234567.0f, "1.23457e+06", 2},
                    CeilingCase{6.90498e-6f, "6.90498e-06", 7}, CeilingCase{5e-5f, "5e-05", 0},
                    CeilingCase{428.57144f, "428.571", 429}, CeilingCase{3.0f, "3", 3},
                    CeilingCase{0.0001f, "0.0001", 1}, CeilingCase{2.5f, "2.5", 3},
                    CeilingCase{-1.5f, "-1.5", 0}, CeilingCase{1e6f, "1e+06", 1000000},
                    // a tie at the sixth digit rounds away from zero ("%.6g" would give 1e+06)
                    CeilingCase{1000005.0f, "1.00001e+06", 2},
                    CeilingCase{12345.25f, "12345.3", 12346}));

// Non-finite quotients get fixed results: +infinity gives 2, while -infinity and NaN give 0.
TEST(CeilingRule, NonFiniteQuotients) {
  EXPECT_EQ(ApplyCeilingRule(std::numeric_limits<float>::infinity()), 2);
  EXPECT_EQ(ApplyCeilingRule(-std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(ApplyCeilingRule(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Each value is checked with its negation as well. The list reaches the smallest normal float
// (1.17549435e-38), a subnormal (1.4e-45) and 1e30, so the exponent form is covered at both ends.
TEST(CeilingRule, SixDigitTextMatchesPrintfAwayFromTies) {
  // printf's %.6g differs only on exact ties; a spread of ordinary values
  // (none of them a tie) must read the same.
  const float values[] = {1.0f / 3, 2.0f / 3,     123456.7f, 1e-5f, 3.14159265f,
                          7e9f,     0.000123456f, 65535.5f,  1e30f, 1.17549435e-38f,
                          1.4e-45f, 98765.43f};
  for (float v : values) {
    for (float s : {v, -v}) {
      char buf[64];
      // The float is widened to double before printing, which matches what a float passed to a
      // variadic call becomes anyway.
      std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(s));
      EXPECT_EQ(SixDigitText(s), buf) << s;
    }
  }
}

// For each pair, LinkedValue must equal the ceiling of the exact quotient worked out in double.
// For example, 1001 / 1000 is 1.001, which gives 2.
TEST(CeilingRule, IsTheCeilingWithinItsBounds) {
  // Image sizes below 200000, divisors of at least 1, quotients 0 or >= 1e-4.
  for (int size : {0, 1, 2, 3, 7, 100, 999, 1000, 1001, 3000, 40000, 65536, 199999}) {
    for (int divisor : {1, 2, 3, 7, 13, 38, 300, 999, 1000, 4096, 199999}) {
      const double q = static_cast<double>(size) / divisor;
      // Quotients above 0 and below 1e-4 are skipped; the table above shows the rule departs from
      // the ceiling there (5e-05 gives 0). For example, 1 / 199999 is about 5e-6 and is skipped.
      if (q != 0 && q < 1e-4) continue;
      EXPECT_EQ(LinkedValue(size, divisor), static_cast<int>(std::ceil(q)))
          << size << " / " << divisor;
    }
  }
}

TEST(LinkedValue, SettingsPanelExamples) {
  // 1000 x 3000 image: rows by count 3 -> 1000, 7 -> 429; columns 3 -> 334.
  EXPECT_EQ(LinkedValue(3000, 3), 1000);
  // 3000 / 7 is 428.571..., which reads "428.571", so the result is 429.
  EXPECT_EQ(LinkedValue(3000, 7), 429);
  EXPECT_EQ(LinkedValue(1000, 3), 334);
  // rows by pixels: 1000 -> 3, 999 -> 4, 0 -> 2 (division by zero).
  EXPECT_EQ(LinkedValue(3000, 1000), 3);
  EXPECT_EQ(LinkedValue(3000, 999), 4);
  // A divisor of 0 still gives a defined result, 2, and does not trap.
  EXPECT_EQ(LinkedValue(3000, 0), 2);
  // several images (size -1): -1 / 3 reads "-0.333333", so 0 + 1; the
  // panel's clamp then turns that pixel size into -1. Pixel size -1 gives 1.
  EXPECT_EQ(LinkedValue(-1, 3), 1);
  EXPECT_EQ(LinkedValue(-1, -1), 1);
}

// One row of the angle table: the text and the float TextToAngle must give for it.
struct AngleCase {
  const char* text;
  float expected;
};

class TextToAngleTest : public testing::TestWithParam<AngleCase> {};

TEST_P(TextToAngleTest, ReadsTheLeadingNumber) {
  EXPECT_FLOAT_EQ(TextToAngle(GetParam().text), GetParam().expected) << GetParam().text;
}

// An exponent with no digits is not read: "2e" and "2e+" give 2. "inf" and "nan" give 0, and so
// does "1e99", which is beyond float's range. Full-width digits and the full-width minus are read
// like ASCII ones.
INSTANTIATE_TEST_SUITE_P(Table, TextToAngleTest,
                         testing::Values(AngleCase{"90", 90.0f}, AngleCase{"-30", -30.0f},
                                         AngleCase{" 12.5", 12.5f}, AngleCase{"+45deg", 45.0f},
                                         AngleCase{".5", 0.5f}, AngleCase{"3.", 3.0f},
                                         AngleCase{"1e1", 10.0f}, AngleCase{"2e", 2.0f},
                                         AngleCase{"2e+", 2.0f}, AngleCase{"abc", 0.0f},
                                         AngleCase{"", 0.0f}, AngleCase{"-", 0.0f},
                                         AngleCase{".", 0.0f}, AngleCase{"inf", 0.0f},
                                         AngleCase{"nan", 0.0f}, AngleCase{"1e99", 0.0f},
                                         AngleCase{"９０", 90.0f}, AngleCase{"－３０", -30.0f}));

}  // namespace
