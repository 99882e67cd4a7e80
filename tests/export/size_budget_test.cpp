// Size budgets: byte sizes as typed, the quality search, and real JPEG
// slices that meet their budget or fail naming their size.
#include "export/size_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_test_util.h"

namespace {

using tamberlo::intake::TempDir;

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

// A stand-in encoder whose output grows 100 bytes per quality step, so the
// chosen quality is known exactly.
TEST(Budget, BinarySearchFindsTheHighestFittingQuality) {
  std::vector<int> tried;
  const ex::QualityEncoder encode = [&](int q, std::vector<uint8_t>& out) {
    tried.push_back(q);
    out.assign(static_cast<size_t>(q) * 100, 0);
    return true;
  };
  struct Case {
    int max_quality;
    uint64_t budget;
    int quality;
    size_t most_encodes;
  } cases[] = {{100, 10000, 100, 1}, {100, 9999, 99, 8}, {90, 4250, 42, 8}, {100, 100, 1, 8}};
  for (const Case& c : cases) {
    tried.clear();
    ex::BudgetedEncode result;
    ASSERT_TRUE(ex::EncodeWithinBudget(encode, c.max_quality, c.budget, result));
    EXPECT_EQ(result.quality, c.quality);
    EXPECT_EQ(result.bytes.size(), static_cast<size_t>(c.quality) * 100);
    EXPECT_LE(tried.size(), c.most_encodes);
  }
  ex::BudgetedEncode result;
  EXPECT_FALSE(ex::EncodeWithinBudget(encode, 100, 99, result));
  EXPECT_EQ(result.smallest, 100u);
  EXPECT_NE(ex::OverBudgetReason(result, 99).find("at quality 1 it takes 100 bytes"),
            std::string::npos);
}

TEST(Budget, JpegInMemoryIsWhatTheWriterWrites) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const kit::KitImage image = PatternImage(61, 47);
  kit::WriteSettings settings = ex::WriteSettingsOf(0, 80);
  ASSERT_EQ(kit::WriteImage(kit::Format::kJpeg, image, dir.File("a.jpg").c_str(), settings),
            kit::kSuccess);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ex::JpegQualityEncoder(image, settings)(80, bytes));
  EXPECT_EQ(bytes, ReadBytes(dir.File("a.jpg")));
}

TEST(Budget, RealJpegSlicesMeetTheBudgetOrFail) {
  const kit::KitImage image = PatternImage(300, 200);
  const kit::WriteSettings settings = ex::WriteSettingsOf(0, 100);
  const ex::QualityEncoder encode = ex::JpegQualityEncoder(image, settings);
  std::vector<uint8_t> full, at_one;
  ASSERT_TRUE(encode(100, full));
  ASSERT_TRUE(encode(1, at_one));
  const uint64_t budget = full.size() / 3;
  ex::BudgetedEncode result;
  ASSERT_TRUE(ex::EncodeWithinBudget(encode, 100, budget, result));
  EXPECT_LE(result.bytes.size(), budget);
  EXPECT_LT(result.quality, 100);
  std::vector<uint8_t> higher;
  ASSERT_TRUE(encode(result.quality + 1, higher));
  EXPECT_GT(higher.size(), budget);  // the next quality up would not fit
  EXPECT_FALSE(ex::EncodeWithinBudget(encode, 100, at_one.size() - 1, result));
  EXPECT_EQ(result.smallest, at_one.size());
}

}  // namespace
