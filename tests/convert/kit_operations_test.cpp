// The ten operations: validation, result codes, the loader's reader order
// rule, and what reaches the destination.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/own_formats_support.h"
#include "convert/reader.h"
#include "oracles/convert_operations.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

// TAMBERLO_TEST_DATA comes from the build and names the fixture folder. kBmpSource is the 7 x 3
// bitmap used wherever a decodable source is needed.
const std::string kData = std::string(TAMBERLO_TEST_DATA) + "/convert/";
const std::string kBmpSource = kData + "bmp_win_7x3.bmp";

struct Operation {
  const char* name;
  std::function<int(const char*, const char*)> run;  // with valid settings
};

// Each operation is called with settings in range, so failures in the shared tests below come only
// from the paths or the source.
const Operation kOperations[] = {
    {"Jpeg", [](const char* s, const char* d) { return ConvertToJpeg(s, d, 0, 90, 1, 0); }},
    {"Png", [](const char* s, const char* d) { return ConvertToPng(s, d, 24); }},
    {"Bmp", [](const char* s, const char* d) { return ConvertToBmp(s, d); }},
    {"Tiff", [](const char* s, const char* d) { return ConvertToTiff(s, d, 0); }},
    {"Ppm", [](const char* s, const char* d) { return ConvertToPpm(s, d, 1); }},
    {"Pgm", [](const char* s, const char* d) { return ConvertToPgm(s, d, 0); }},
    {"Pbm", [](const char* s, const char* d) { return ConvertToPbm(s, d); }},
    {"Pcx", [](const char* s, const char* d) { return ConvertToPcx(s, d); }},
    {"Pic", [](const char* s, const char* d) { return ConvertToPic(s, d); }},
    {"Sgi", [](const char* s, const char* d) { return ConvertToSgi(s, d); }},
};

class EveryOperation : public testing::TestWithParam<Operation> {
 protected:
  int Run(const std::string& source, const std::string& destination) {
    return GetParam().run(source.c_str(), destination.c_str());
  }
  test::ScratchDir dir_;
};

TEST_P(EveryOperation, MissingPathsAreBadArgumentsAndTouchNothing) {
  const std::string out = dir_.File("out");
  // Null and empty paths on either side are refused before anything is opened.
  EXPECT_EQ(GetParam().run(nullptr, out.c_str()), kBadArguments);
  EXPECT_EQ(GetParam().run("", out.c_str()), kBadArguments);
  EXPECT_EQ(GetParam().run(kBmpSource.c_str(), nullptr), kBadArguments);
  EXPECT_EQ(GetParam().run(kBmpSource.c_str(), ""), kBadArguments);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_P(EveryOperation, SourceThatIsNoFileIsMissing) {
  // A missing path, a folder, a FIFO and a character device are all reported as a missing source.
  EXPECT_EQ(Run(dir_.File("nothing.png"), dir_.File("out")), kMissingSource);
  EXPECT_EQ(Run(dir_.File(""), dir_.File("out")), kMissingSource);  // the folder itself
  // A pipe nobody writes to would block the first reader that opens it.
  ASSERT_EQ(mkfifo(dir_.File("pipe").c_str(), 0600), 0);
  EXPECT_EQ(Run(dir_.File("pipe"), dir_.File("out")), kMissingSource);
  // /dev/zero would give endless zero bytes to any reader that opened it.
  EXPECT_EQ(Run("/dev/zero", dir_.File("out")), kMissingSource);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out")));
}

TEST_P(EveryOperation, UndecodableSourceLeavesAnExistingDestinationAlone) {
  // Text under a .png name and an empty .bmp show that a file extension does not make a file
  // decodable.
  test::WriteBytes(dir_.File("text.png"), test::BytesOf("just some text, no picture\n"));
  test::WriteBytes(dir_.File("empty.bmp"), {});
  test::WriteBytes(dir_.File("out"), test::BytesOf("keep me"));
  EXPECT_EQ(Run(dir_.File("text.png"), dir_.File("out")), kUndecodable);
  EXPECT_EQ(Run(dir_.File("empty.bmp"), dir_.File("out")), kUndecodable);
  // The destination is not opened before the source has decoded, so a failed decode leaves the
  // earlier bytes in place.
  EXPECT_EQ(test::ReadBytes(dir_.File("out")), test::BytesOf("keep me"));
}

TEST_P(EveryOperation, UncreatableDestinationIsAWriteFailure) {
  // The source is valid, so this code can only come from failing to create a file in a missing
  // folder.
  EXPECT_EQ(Run(kBmpSource, dir_.File("no/such/folder/out")), kWriteFailed);
}

TEST_P(EveryOperation, WritesANonEmptyFile) {
  ASSERT_EQ(Run(kBmpSource, dir_.File("out")), kSuccess);
  EXPECT_FALSE(test::ReadBytes(dir_.File("out")).empty());
}

INSTANTIATE_TEST_SUITE_P(Operations, EveryOperation, testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
  const char* name;
  std::function<int(const char*, const char*)> run;
};

class SettingOutOfRange : public testing::TestWithParam<RangeCase> {};

TEST_P(SettingOutOfRange, IsBadArgumentsBeforeTheSourceIsLookedAt) {
  test::ScratchDir dir;
  const std::string out = dir.File("out");
  EXPECT_EQ(GetParam().run(kBmpSource.c_str(), out.c_str()), kBadArguments);
  // A missing source still gives kBadArguments rather than kMissingSource, which shows that
  // settings are checked before the source path.
  EXPECT_EQ(GetParam().run(dir.File("missing").c_str(), out.c_str()), kBadArguments);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Quality must lie in 1..100 and smoothing in 0..100. PNG output refuses depths 8 and 32, while 24
// is used above.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingOutOfRange,
    testing::Values(
        RangeCase{"Quality0",
                  [](const char* s, const char* d) { return ConvertToJpeg(s, d, 0, 0, 1, 0); }},
        RangeCase{"Quality101",
                  [](const char* s, const char* d) { return ConvertToJpeg(s, d, 0, 101, 1, 0); }},
        RangeCase{"SmoothingMinus1",
                  [](const char* s, const char* d) { return ConvertToJpeg(s, d, 0, 90, 1, -1); }},
        RangeCase{"Smoothing101",
                  [](const char* s, const char* d) { return ConvertToJpeg(s, d, 0, 90, 1, 101); }},
        RangeCase{"PngDepth32",
                  [](const char* s, const char* d) { return ConvertToPng(s, d, 32); }},
        RangeCase{"PngDepth8", [](const char* s, const char* d) { return ConvertToPng(s, d, 8); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertToBmp, OnePixelImageGivesA58ByteFile) {
  test::ScratchDir dir;
  Bytes one = test::ReadBytes(kBmpSource);
  // A BMP starts with a 14-byte file header and a 40-byte info header, so 54 bytes come before the
  // first pixel row.
  ASSERT_GE(one.size(), 54u);
  // Shrink the fixture to its bottom-left pixel.
  one.resize(54 + 4);
  // Width at offset 18 and height at offset 22 are little-endian 32-bit values, and both are set
  // to 1.
  one[18] = 1, one[19] = one[20] = one[21] = 0;
  one[22] = 1, one[23] = one[24] = one[25] = 0;
  // A 24-bit row is padded to a multiple of 4 bytes, so one pixel takes 3 bytes and byte 57 is
  // padding. Bottom-up row order makes the first stored pixel the bottom-left one.
  one[57] = 0;
  test::WriteBytes(dir.File("one.bmp"), one);
  ASSERT_EQ(ConvertToBmp(dir.File("one.bmp").c_str(), dir.File("out.bmp").c_str()), kSuccess);
  const Bytes out = test::ReadBytes(dir.File("out.bmp"));
  // 54 header bytes plus one padded 4-byte row.
  ASSERT_EQ(out.size(), 58u);
  EXPECT_EQ(Bytes(out.begin() + 54, out.end()), Bytes(one.begin() + 54, one.end()));
}

// Sources decoded by the library-backed readers: colour channels survive,
// alpha and grey collapse as the depth table says.
TEST(ConvertToBmp, GreyJpegGivesEqualChannels) {
  // A null reader from the factory means this build has no JPEG support, so the test is skipped.
  if (!MakeJpegReader()) GTEST_SKIP() << "no JPEG reader in this build";
  test::ScratchDir dir;
  ASSERT_EQ(ConvertToBmp((kData + "kit_grey_9x5.jpg").c_str(), dir.File("g.bmp").c_str()),
            kSuccess);
  KitImage image;
  // The output is read back through the loader, so it is checked as pixels rather than as bytes.
  ASSERT_EQ(LoadAnyImage(dir.File("g.bmp"), image), kSuccess);
  ASSERT_EQ(image.width(), 9);
  ASSERT_EQ(image.height(), 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      const uint8_t* p = image.row(y) + 3 * x;
      // A grey JPEG must be spread into equal red, green and blue, and the tolerance of 6 allows
      // for lossy coding of the fixture's 16x + 8y ramp.
      EXPECT_EQ(p[0], p[1]);
      EXPECT_EQ(p[1], p[2]);
      EXPECT_NEAR(p[0], 16 * x + 8 * y, 6) << x << "," << y;
    }
  }
}

TEST(ConvertToBmp, PngWithAlphaKeepsColourAndDropsAlpha) {
  if (!MakePngReader()) GTEST_SKIP() << "no PNG reader in this build";
  test::ScratchDir dir;
  ASSERT_EQ(ConvertToBmp((kData + "kit_rgba_7x3.png").c_str(), dir.File("a.bmp").c_str()),
            kSuccess);
  ASSERT_EQ(ConvertToBmp((kData + "kit_pattern_7x3.png").c_str(), dir.File("p.bmp").c_str()),
            kSuccess);
  ASSERT_EQ(ConvertToBmp(kBmpSource.c_str(), dir.File("b.bmp").c_str()), kSuccess);
  const Bytes with_alpha = test::ReadBytes(dir.File("a.bmp"));
  // Each of the 3 rows holds 7 pixels of 3 bytes, which is 21 bytes padded to 24.
  EXPECT_EQ(with_alpha.size(), 54u + 3 * 24);
  // With alpha dropped, the result must match the opaque PNG and the BMP fixture byte for byte, so
  // all three sources hold the same colours.
  EXPECT_EQ(with_alpha, test::ReadBytes(dir.File("p.bmp")));
  EXPECT_EQ(with_alpha, test::ReadBytes(dir.File("b.bmp")));
}

// LoadWithReaders on scripted readers: who was opened, decoded and reset.
class ScriptedReader : public Reader {
 public:
  // Holds a reference to the shared log, which must outlive the reader.
  ScriptedReader(std::string name, bool opens, bool decodes, std::vector<std::string>& log)
      : name_(std::move(name)), opens_(opens), decodes_(decodes), log_(log) {}
  bool DoOpen(const std::string&, KitImage* target) override {
    log_.push_back(name_ + ".open");
    // Keeps the target so that DoDecode can write into it.
    target_ = target;
    return opens_;
  }
  bool DoDecode() override {
    log_.push_back(name_ + ".decode");
    target_->Allocate(2, 2, 24, 0);  // a partial picture, also on failure
    return decodes_;
  }
  // Logs every reset, so the expected logs show which readers the loader released.
  void Reset() override { log_.push_back(name_ + ".reset"); }

 private:
  std::string name_;
  bool opens_, decodes_;
  std::vector<std::string>& log_;
  KitImage* target_ = nullptr;
};

struct LoaderCase {
  const char* name;
  // Index 0 is reader a, index 1 is b and index 2 is c.
  bool opens[3], decodes[3];
  int result;
  std::vector<std::string> log;
};

class LoaderOrder : public testing::TestWithParam<LoaderCase> {};

TEST_P(LoaderOrder, FirstReaderToOpenDecides) {
  const LoaderCase& c = GetParam();
  std::vector<std::string> log;
  ScriptedReader a("a", c.opens[0], c.decodes[0], log), b("b", c.opens[1], c.decodes[1], log),
      d("c", c.opens[2], c.decodes[2], log);
  // The null entry is skipped, so it leaves no log line and b runs next.
  Reader* const readers[] = {&a, nullptr, &b, &d};
  KitImage image;
  // These readers never open the path, so any string will do.
  EXPECT_EQ(LoadWithReaders("any", image, readers), c.result);
  EXPECT_EQ(log, c.log);
  // A partial picture left by a failed decode must be cleared, so the image is empty on every
  // failure.
  EXPECT_EQ(image.Empty(), c.result != kSuccess);
}

// Each reader whose open was tried is reset, whether or not it accepted. The first reader to open
// decides, so a failed decode by b gives kUndecodable without trying c, and c is never touched
// once a or b opens.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderOrder,
    testing::Values(LoaderCase{"FirstTakesIt",
                               {true, true, true},
                               {true, true, true},
                               kSuccess,
                               {"a.open", "a.decode", "a.reset"}},
                    LoaderCase{"RefusedOpenIsResetAndPassedOn",
                               {false, true, true},
                               {true, true, true},
                               kSuccess,
                               {"a.open", "a.reset", "b.open", "b.decode", "b.reset"}},
                    LoaderCase{"FailedDecodeEndsTheLoad",
                               {false, true, true},
                               {true, false, true},
                               kUndecodable,
                               {"a.open", "a.reset", "b.open", "b.decode", "b.reset"}},
                    LoaderCase{"NobodyOpens",
                               {false, false, false},
                               {true, true, true},
                               kUndecodable,
                               {"a.open", "a.reset", "b.open", "b.reset", "c.open", "c.reset"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteImage, RefusesWhatNoWriterCanTake) {
  test::ScratchDir dir;
  const KitImage image = test::NoiseImage(3, 3);
  // A null path, an empty image and quality 0 all give kWriteFailed and create nothing.
  EXPECT_EQ(WriteImage(Format::kBmp, image, nullptr, {}).code(), StatusCode::kWriteFailed);
  EXPECT_EQ(WriteImage(Format::kBmp, KitImage(), dir.File("e.bmp").c_str(), {}).code(),
            StatusCode::kWriteFailed);
  WriteSettings bad_quality;
  bad_quality.quality = 0;
  EXPECT_EQ(WriteImage(Format::kJpeg, image, dir.File("q.jpg").c_str(), bad_quality).code(),
            StatusCode::kWriteFailed);
  EXPECT_FALSE(std::filesystem::exists(dir.File("e.bmp")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("q.jpg")));
  ASSERT_TRUE(WriteImage(Format::kBmp, image, dir.File("ok.bmp").c_str(), {}).ok());
  // 3 pixels of 3 bytes give 9 bytes a row, padded to 12, and three such rows follow the 54-byte
  // header.
  EXPECT_EQ(test::ReadBytes(dir.File("ok.bmp")).size(), 54u + 3 * 12);
}

TEST(ResultText, EveryCodeHasItsOwnSingleLine) {
  // The plain 0 must also map to a non-empty line that differs from every named code's text.
  const int codes[] = {kSuccess, kBadArguments, kMissingSource, kUndecodable, kWriteFailed, 0};
  std::vector<std::string> seen;
  for (const int code : codes) {
    const std::string text = ResultText(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_EQ(text.find('\n'), std::string::npos) << code;
    // Comparing each text with every earlier one makes all six texts pairwise distinct.
    for (const std::string& other : seen) EXPECT_NE(text, other) << code;
    seen.push_back(text);
  }
}

}  // namespace
}  // namespace tamberlo::kit
