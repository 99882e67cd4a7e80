// Every file of the hostile corpus through tamberlo-cli: convert and slice
// each end with a one-line reason and exit code 1, within 5 seconds and
// 1 GiB of memory, without a crash and without writing anything. Valid
// pictures with hostile names convert and slice like any other.
//
// Memory: without AddressSanitizer the child's address space is capped at
// 1 GiB (RLIMIT_AS), so an allocation beyond it fails inside the program and
// must be handled there. A sanitized build reserves terabytes of address
// space for its shadow memory and cannot run under such a cap; there the
// child's peak resident memory (wait4's ru_maxrss) is checked against 1 GiB
// plus 512 MiB for the sanitizer's own shadow and quarantine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "convert/kit.h"
#include "file_facts.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using hostile::Lines;
using hostile::Outcome;
using tamberlo::test::ScratchDir;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kMemoryBudget = 1024 * kMiB;
constexpr uint64_t kSanitizerAllowance = 512 * kMiB;
const std::string kHostileDir = std::string(TAMBERLO_TEST_DATA) + "/hostile";

hostile::Limits CliLimits() {
  hostile::Limits limits;
  limits.seconds = 5.0;
  limits.address_space = TAMBERLO_HOSTILE_ASAN ? 0 : kMemoryBudget;
  return limits;
}

void ExpectWithinBudget(const Outcome& o) {
  ASSERT_TRUE(o.started);
  EXPECT_FALSE(o.timed_out) << "still running after 5 s";
  EXPECT_EQ(o.signal, 0) << "ended by signal " << o.signal << "\n" << o.err;
  const uint64_t budget = kMemoryBudget + (TAMBERLO_HOSTILE_ASAN ? kSanitizerAllowance : 0);
  EXPECT_LE(static_cast<uint64_t>(o.peak_rss_kib) * 1024, budget)
      << "peak resident memory " << o.peak_rss_kib / 1024 << " MiB";
  EXPECT_EQ(o.err.find("Sanitizer"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("runtime error"), std::string::npos) << o.err;
}

// Files too large to keep in the corpus, made here. Photo CD files: 1 MiB
// lacking the Image Pac signature at byte 2048, and one that carries it but
// ends a byte inside its 768 x 512 Base image (which ends at 786,432). A valid GIF whose 65535 x
// 65535 screen (4 GiB of background) surrounds a 1 x 1 frame, padded with a
// comment to the 400 KB its screen would need if it were all data.
class LargeFiles {
 public:
  LargeFiles() {
    std::vector<uint8_t> noise(1048576);
    uint32_t x = 2463534242u;
    for (uint8_t& b : noise) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      b = static_cast<uint8_t>(x);
    }
    noise[0] = noise[1] = 0;  // no other reader's magic
    tamberlo::test::WriteBytes(dir_.File("photocd_no_signature.pcd"), noise);
    std::vector<uint8_t> moved = noise;
    std::copy_n("PCD_IPI", 7, moved.begin() + 2049);
    tamberlo::test::WriteBytes(dir_.File("photocd_signature_at_2049.pcd"), moved);
    std::vector<uint8_t> short_file(786431, 0);
    std::copy_n("PCD_IPI", 7, short_file.begin() + 2048);
    tamberlo::test::WriteBytes(dir_.File("photocd_cut_inside_base.pcd"), short_file);

    std::vector<uint8_t> gif = {
        'G',  'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF,
        0x80, 1,   0,   0,   0,   0,   0xFF, 0xFF, 0xFF};  // background white
    gif.insert(gif.end(), {0x21, 0xFE});                   // comment: 1600 blocks of 255 bytes
    for (int block = 0; block < 1600; ++block) {
      gif.push_back(255);
      gif.insert(gif.end(), 255, 'x');
    }
    gif.push_back(0);
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
    tamberlo::test::WriteBytes(dir_.File("gif_screen_65535x65535_frame_1x1_400k.gif"), gif);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const std::string& name : hostile::FileNames(dir_.path()))
      paths.push_back(dir_.File(name));
    return paths;
  }

 private:
  ScratchDir dir_;
};

std::vector<std::string> HostileFiles() {
  static LargeFiles large;
  std::vector<std::string> paths;
  for (const std::string& name : hostile::FileNames(kHostileDir)) {
    const std::string path = kHostileDir + "/" + name;
    if (fs::is_regular_file(path)) paths.push_back(path);
  }
  for (const std::string& path : large.Paths()) paths.push_back(path);
  return paths;
}

class HostileFile : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileFile, KitRefusesIt) {
  tamberlo::kit::KitImage image;
  EXPECT_EQ(tamberlo::kit::LoadAnyImage(GetParam(), image), tamberlo::kit::kUndecodable);
  EXPECT_TRUE(image.Empty());
}

TEST_P(HostileFile, ConvertFailsWithOneLine) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string destination = dir.File("out.bmp");
  const Outcome o = hostile::Run({TAMBERLO_CLI, "convert", GetParam(), destination, "--to", "bmp"},
                                 CliLimits(), dir.path());
  ExpectWithinBudget(o);
  EXPECT_TRUE(o.Exited(1)) << "exit " << o.exit_code << "\n" << o.err;
  const std::vector<std::string> lines = Lines(o.err);
  ASSERT_EQ(lines.size(), 1u) << o.err;
  EXPECT_FALSE(lines[0].empty());
  EXPECT_TRUE(o.out.empty()) << o.out;
  EXPECT_FALSE(fs::exists(destination));
}

TEST_P(HostileFile, SliceSkipsItAndNamesIt) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string out = dir.File("slices");
  const Outcome o = hostile::Run({TAMBERLO_CLI, "slice", GetParam(), "--rows", "3", "--cols", "2",
                                  "--format", "png", "--out", out, "--jobs", "2"},
                                 CliLimits(), dir.path());
  ExpectWithinBudget(o);
  EXPECT_TRUE(o.Exited(1)) << "exit " << o.exit_code << "\n" << o.err;
  const std::vector<std::string> errors = Lines(o.err);
  ASSERT_EQ(errors.size(), 1u) << o.err;
  EXPECT_NE(errors[0].find(GetParam()), std::string::npos) << errors[0];
  const std::vector<std::string> summary = Lines(o.out);
  ASSERT_EQ(summary.size(), 1u) << o.out;
  EXPECT_EQ(summary[0].rfind("0 slices written, 1 sources failed", 0), 0u) << summary[0];
  EXPECT_TRUE(hostile::FileNames(out).empty());
}

// A PNG of a few dozen bytes declaring a 1 GiB chunk is refused before
// anything is allocated for the chunk. No address-space cap here, so such an
// allocation would show in the resident memory.
TEST(HugePngChunk, RefusedWithin64MiB) {
  constexpr uint64_t kBudget = 64 * kMiB;
  for (const char* kind : {"tEXt", "zTXt", "iTXt", "sCAL", "pCAL", "sPLT"}) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string source = kHostileDir + "/png_huge_" + kind + "_chunk.png";
    hostile::Limits limits;
    limits.seconds = 5.0;
    const Outcome o = hostile::Run(
        {TAMBERLO_CLI, "convert", source, dir.File("out.bmp"), "--to", "bmp"}, limits, dir.path());
    ASSERT_TRUE(o.started);
    EXPECT_TRUE(o.Exited(1)) << kind << ": exit " << o.exit_code << "\n" << o.err;
    EXPECT_NE(o.err.find(std::string("truncated PNG: chunk ") + kind + " claims 1073741823 bytes"),
              std::string::npos)
        << o.err;
    EXPECT_LE(static_cast<uint64_t>(o.peak_rss_kib) * 1024,
              kBudget + (TAMBERLO_HOSTILE_ASAN ? kSanitizerAllowance : 0))
        << kind << ": peak resident memory " << o.peak_rss_kib / 1024 << " MiB";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileFile, ::testing::ValuesIn(HostileFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return hostile::TestName(fs::path(info.param).filename().string());
                         });

// Valid pictures whose names carry spaces, quotes, ";", shell syntax,
// backslashes, several dots and Chinese characters; one more is named in
// GBK bytes, which are not valid UTF-8.
struct NamedFile {
  std::string name;     // the name it gets in the test's folder
  std::string content;  // the corpus file it is a copy of
};

std::vector<NamedFile> NamedFiles() {
  std::vector<NamedFile> files;
  const std::string folder = kHostileDir + "/names";
  for (const std::string& name : hostile::FileNames(folder))
    files.push_back({name, folder + "/" + name});
  files.push_back({"\xd6\xd0\xce\xc4 gbk.png", folder + "/with space.png"});
  return files;
}

class HostileName : public ::testing::TestWithParam<NamedFile> {};

TEST_P(HostileName, ConvertsAndSlicesNextToItself) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string source = dir.File(GetParam().name);
  ASSERT_TRUE(tamberlo::test::WriteBytes(source, tamberlo::test::ReadBytes(GetParam().content)));
  const auto before = hostile::FingerprintOf(source);

  const std::string converted = source + ".converted.png";
  Outcome o = hostile::Run({TAMBERLO_CLI, "convert", source, converted, "--to", "png"}, CliLimits(),
                           dir.path());
  ExpectWithinBudget(o);
  EXPECT_TRUE(o.Exited(0)) << o.err;
  EXPECT_TRUE(o.err.empty()) << o.err;
  tamberlo::kit::KitImage image;
  ASSERT_EQ(tamberlo::kit::LoadAnyImage(converted, image), tamberlo::kit::kSuccess);
  EXPECT_EQ(image.width(), 37);
  EXPECT_EQ(image.height(), 23);
  fs::remove(converted);

  o = hostile::Run({TAMBERLO_CLI, "slice", source, "--rows", "2", "--cols", "2", "--format", "bmp",
                    "--jobs", "2"},
                   CliLimits(), dir.path());
  ExpectWithinBudget(o);
  EXPECT_TRUE(o.Exited(0)) << o.err;
  EXPECT_TRUE(o.err.empty()) << o.err;
  const std::string base = GetParam().name.substr(0, GetParam().name.find('.'));
  std::vector<std::string> expected = {GetParam().name, "child.err", "child.out"};
  for (const char* rc : {"_1_1", "_1_2", "_2_1", "_2_2"}) expected.push_back(base + rc + ".BMP");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(hostile::FileNames(dir.path()), expected);
  for (const char* rc : {"_1_1", "_1_2", "_2_1", "_2_2"}) {
    tamberlo::kit::KitImage slice;
    EXPECT_EQ(tamberlo::kit::LoadAnyImage(dir.File(base + rc + ".BMP"), slice),
              tamberlo::kit::kSuccess)
        << rc;
  }
  EXPECT_TRUE(hostile::FingerprintOf(source) == before);
}

INSTANTIATE_TEST_SUITE_P(Names, HostileName, ::testing::ValuesIn(NamedFiles()),
                         [](const ::testing::TestParamInfo<NamedFile>& info) {
                           return hostile::TestName(info.param.name) + "_" +
                                  std::to_string(info.index);
                         });

}  // namespace
