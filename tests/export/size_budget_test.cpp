// Size budgets: byte sizes as typed, the quality search, and real JPEG and
// WebP slices that meet their budget or fail naming their size.
#include "export/size_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "export_test_util.h"

namespace {

TEST(ByteSize, ParsesUnitsAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<uint64_t> bytes;
  } cases[] = {
      {"500K", 512000},
      {"2M", 2097152},
      {"2m", 2097152},
      {"1500", 1500},
      {"3kb", 3072},
      {"1GiB", 1073741824},
      {"7B", 7},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"K", std::nullopt},
      {"1.5M", std::nullopt},
      {"-1K", std::nullopt},
      {"5X", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"17179869184G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ex::ParseByteSize(c.text), c.bytes) << c.text;
}

// Stand-in encoders whose sizes grow with the quality in different shapes
// (a straight line, the power law of photos, steps, a cliff at the top):
// for every budget the search chooses what a plain scan of every quality
// chooses, within a bounded number of encodes, and few on the photo-like
// sizes.
TEST(Budget, SearchFindsWhatAScanOfEveryQualityFinds) {
  struct Shape {
    const char* name;
    std::function<size_t(int)> size;
    size_t most_encodes;
  } shapes[] = {
      {"line", [](int q) { return static_cast<size_t>(q) * 100; }, 21},
      {"photo",
       [](int q) {
         const double scale = q < 50 ? 5000.0 / q : 200.0 - 2.0 * q;
         return static_cast<size_t>(3e6 * std::pow(std::max(scale, 1.0), -0.85));
       },
       4},
      {"steps", [](int q) { return static_cast<size_t>(1000 + (q / 10) * 500); }, 21},
      {"cliff", [](int q) { return static_cast<size_t>(q < 95 ? 500 + q : 90000 + q); }, 21},
  };
  for (const Shape& shape : shapes) {
    for (const int max_quality : {100, 90, 37, 1}) {
      for (uint64_t budget = 1; budget < 200000; budget = budget * 3 / 2 + 7) {
        int expected = 0;
        for (int q = 1; q <= max_quality; ++q)
          if (shape.size(q) <= budget) expected = q;
        std::vector<int> tried;
        const ex::QualityEncoder encode = [&](int q, std::vector<uint8_t>& out) {
          tried.push_back(q);
          out.assign(shape.size(q), 0);
          return true;
        };
        ex::BudgetedEncode result;
        const bool found = ex::EncodeWithinBudget(encode, max_quality, budget, result);
        SCOPED_TRACE(std::string(shape.name) + " max " + std::to_string(max_quality) + " budget " +
                     std::to_string(budget));
        EXPECT_EQ(found, expected > 0);
        EXPECT_EQ(result.quality, expected);
        EXPECT_EQ(result.bytes.size(), expected > 0 ? shape.size(expected) : 0u);
        if (!found) {
          EXPECT_EQ(result.smallest, shape.size(1));
        }
        EXPECT_LE(tried.size(), shape.most_encodes);
        EXPECT_EQ(tried.front(), max_quality);  // the chosen quality first
      }
    }
  }
  ex::BudgetedEncode result;
  const ex::QualityEncoder hundred_per_step = [](int q, std::vector<uint8_t>& out) {
    out.assign(static_cast<size_t>(q) * 100, 0);
    return true;
  };
  EXPECT_FALSE(ex::EncodeWithinBudget(hundred_per_step, 100, 99, result));
  EXPECT_NE(ex::OverBudgetReason(result, 99).find("at quality 1 it takes 100 bytes"),
            std::string::npos);
}

// The formats a budget applies to, at the indexes of the slice command's
// --format.
struct BudgetFormat {
  kit::Format format;
  int index;
};
constexpr BudgetFormat kBudgetFormats[] = {{kit::Format::kJpeg, 0}, {kit::Format::kWebp, 10}};

TEST(Budget, ForJpegAndLossyWebpOnly) {
  for (const kit::FormatRow& row : kit::kFormatTable) {
    const bool expected = row.format == kit::Format::kJpeg || row.format == kit::Format::kWebp;
    EXPECT_EQ(ex::TakesSizeBudget(row.format, ex::WriteSettingsOf(row.format, 90)), expected)
        << row.text;
  }
  kit::WriteSettings lossless = ex::WriteSettingsOf(kit::Format::kWebp, 90);
  lossless.lossless = 1;
  EXPECT_FALSE(ex::TakesSizeBudget(kit::Format::kWebp, lossless));
}

TEST(Budget, InMemoryIsWhatTheWriterWrites) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const kit::KitImage image = PhotoImage(61, 47);
  for (const BudgetFormat& f : kBudgetFormats) {
    const kit::WriteSettings settings = ex::WriteSettingsOf(f.index, 80);
    ASSERT_TRUE(kit::WriteImage(f.format, image, dir.File("a").c_str(), settings).ok());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ex::QualityEncoderFor(f.format, image, settings)(80, bytes));
    EXPECT_EQ(bytes, ReadBytes(dir.File("a"))) << kit::RowOf(f.format).text;
  }
}

TEST(Budget, RealSlicesMeetTheBudgetOrFail) {
  const kit::KitImage image = PhotoImage(300, 200);
  for (const BudgetFormat& f : kBudgetFormats) {
    SCOPED_TRACE(kit::RowOf(f.format).text);
    const kit::WriteSettings settings = ex::WriteSettingsOf(f.index, 100);
    const ex::QualityEncoder encode = ex::QualityEncoderFor(f.format, image, settings);
    std::vector<uint8_t> full, at_one;
    ASSERT_TRUE(encode(100, full));
    ASSERT_TRUE(encode(1, at_one));
    const uint64_t budget = full.size() / 3;
    ex::BudgetedEncode result;
    ASSERT_TRUE(ex::EncodeWithinBudget(encode, 100, budget, result));
    EXPECT_LE(result.bytes.size(), budget);
    EXPECT_LT(result.quality, 100);
    std::vector<uint8_t> again;  // the chosen bytes are that quality's encode
    ASSERT_TRUE(encode(result.quality, again));
    EXPECT_EQ(again, result.bytes);
    if (f.format == kit::Format::kJpeg) {
      // JPEG sizes grow with the quality: the next quality up would not fit.
      std::vector<uint8_t> higher;
      ASSERT_TRUE(encode(result.quality + 1, higher));
      EXPECT_GT(higher.size(), budget);
    }
    EXPECT_FALSE(ex::EncodeWithinBudget(encode, 100, at_one.size() - 1, result));
    EXPECT_EQ(result.smallest, at_one.size());
  }
}

}  // namespace
