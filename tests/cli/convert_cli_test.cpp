// tamberlo-cli convert: exit codes, silence on success, one-line reasons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/own_formats_support.h"
#include "convert/reader_registry.h"
#include "support/cli_runner.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace tamberlo::cli {
namespace {

using test::Bytes;
using test::CliResult;
using test::RunCli;
using test::ScratchDir;

const std::string kData = std::string(TAMBERLO_TEST_DATA) + "/convert/";
const std::string kBmpSource = kData + "bmp_win_7x3.bmp";

// A reason counts as one line only if it is non-empty, ends in a newline, and has no other
// newline: "a\n" passes, while "a\nb\n" fails because its first newline is at index 1, not at
// size() - 1.
bool OneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

TEST(ConvertCommand, SuccessPrintsNothing) {
  ScratchDir dir;
  const CliResult o = RunCli({"convert", kBmpSource, dir.File("out.bmp"), "--to", "bmp"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  // The expected size is 54 bytes of headers plus three rows of 24 bytes. That matches 7 pixels of
  // 3 bytes (21) padded up to a multiple of four.
  EXPECT_EQ(test::ReadBytes(dir.File("out.bmp")).size(), 54u + 3 * 24);
}

TEST(ConvertCommand, OptionsMayComeFirstAndTakeEqualsValues) {
  ScratchDir dir;
  // Both options come before the two paths, and --to uses the name=value form. The P3 check at the
  // start of the file shows that --plain reached the PPM writer.
  const CliResult o = RunCli({"convert", "--to=ppm", "--plain", kBmpSource, dir.File("out.ppm")});
  EXPECT_EQ(o.code, 0) << o.err;
  const Bytes file = test::ReadBytes(dir.File("out.ppm"));
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 2), "P3");
}

TEST(ConvertCommand, QualityReachesTheJpegOperation) {
  ScratchDir dir;
  const CliResult low =
      RunCli({"convert", kBmpSource, dir.File("low.jpg"), "--to", "jpg", "--quality", "5"});
  const CliResult high = RunCli({"convert", kBmpSource, dir.File("high.jpg"), "--to", "jpg"});
  // The test skips only when both runs fail with exit code 1. If just one of them fails, the
  // ASSERTs below report it instead.
  if (low.code == 1 && high.code == 1) GTEST_SKIP() << "no JPEG writer in this build";
  ASSERT_EQ(low.code, 0) << low.err;
  ASSERT_EQ(high.code, 0) << high.err;
  // This relies on the default quality writing a larger file than quality 5 for the same source.
  EXPECT_LT(test::ReadBytes(dir.File("low.jpg")).size(),
            test::ReadBytes(dir.File("high.jpg")).size());
}

struct FailureCase {
  const char* name;
  // The source placeholders also set src, and the destination placeholders set out. Both are kept
  // for the message substitution and the existence check below.
  std::vector<std::string> args;  // "SRC_OK", "MISSING", "GARBAGE", "OUT", "BAD_OUT" are replaced
  int exit_code;
  std::string message;  // expected standard error, "SRC"/"OUT" replaced by the paths
};

class ConvertCommandFails : public testing::TestWithParam<FailureCase> {};

TEST_P(ConvertCommandFails, WithItsExitCodeAndOneLineReason) {
  const FailureCase& c = GetParam();
  ScratchDir dir;
  // The garbage file is written fresh in each case's scratch folder, so GARBAGE names an existing
  // file whose bytes are not a picture.
  test::WriteBytes(dir.File("garbage.png"), test::BytesOf("not a picture"));
  std::string src, out;
  std::vector<std::string> args;
  // The loop keeps the order of c.args, so placeholders can sit anywhere among the options. If a
  // placeholder is absent, its path stays empty.
  for (const std::string& a : c.args) {
    if (a == "SRC_OK")
      args.push_back(src = kBmpSource);
    else if (a == "MISSING")
      args.push_back(src = dir.File("missing.png"));
    else if (a == "GARBAGE")
      args.push_back(src = dir.File("garbage.png"));
    else if (a == "OUT")
      args.push_back(out = dir.File("out.x"));
    else if (a == "BAD_OUT")
      args.push_back(out = dir.File("no/folder/out.x"));
    else
      args.push_back(a);
  }
  const CliResult o = RunCli(args);
  EXPECT_EQ(o.code, c.exit_code) << o.err;
  EXPECT_EQ(o.out, "");
  // Whatever the case, nothing may go to standard output, and the reason must be exactly one
  // newline-terminated line.
  EXPECT_TRUE(OneLine(o.err)) << o.err;
  std::string message = c.message;
  // Only the first "SRC" or "OUT" in the expected message is replaced. The search is
  // case-sensitive, so "convert" and "--to" are left alone.
  if (const size_t at = message.find("SRC"); at != std::string::npos) message.replace(at, 3, src);
  if (const size_t at = message.find("OUT"); at != std::string::npos) message.replace(at, 3, out);
  // rfind(message, 0) == 0 is a prefix test. Messages written without a trailing newline, such as
  // the --quality ones, therefore accept extra text after them on the line.
  EXPECT_EQ(o.err.rfind(message, 0), 0u) << "got: " << o.err << "want: " << message;
  // A failed run must leave no file at the destination. This is only checked when the case had OUT
  // or BAD_OUT.
  if (!out.empty()) {
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// These expected messages end in "\n", so the prefix test matches the whole line. The last two
// take their text from kit::ResultText, so they follow the library's wording.
const std::string kMissing = "tamberlo-cli: SRC: not a regular file: no such file\n";
const std::string kUndecodable =
    "tamberlo-cli: SRC: unknown format: no reader knows its first bytes\n";
const std::string kWriteFailed =
    std::string("tamberlo-cli: OUT: ") + kit::ResultText(kit::kWriteFailed) + "\n";
const std::string kBadArguments =
    std::string("tamberlo-cli: convert: ") + kit::ResultText(kit::kBadArguments) + "\n";

// Each case's name field becomes its test name, so the names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCommandFails,
    testing::Values(
        FailureCase{"MissingSource", {"convert", "MISSING", "OUT", "--to", "bmp"}, 1, kMissing},
        FailureCase{
            "UndecodableSource", {"convert", "GARBAGE", "OUT", "--to", "png"}, 1, kUndecodable},
        FailureCase{"UnwritableDestination",
                    {"convert", "SRC_OK", "BAD_OUT", "--to", "bmp"},
                    1,
                    kWriteFailed},
        FailureCase{"QualityOutOfRange",
                    {"convert", "SRC_OK", "OUT", "--to", "jpg", "--quality", "0"},
                    2,
                    kBadArguments},
        FailureCase{"SmoothingOutOfRange",
                    {"convert", "SRC_OK", "OUT", "--to", "jpg", "--smoothing", "101"},
                    2,
                    kBadArguments},
        FailureCase{"EmptySourcePath", {"convert", "", "OUT", "--to", "bmp"}, 2, kBadArguments},
        FailureCase{"QualityNotANumber",
                    {"convert", "SRC_OK", "OUT", "--to", "jpg", "--quality", "9x"},
                    2,
                    "tamberlo-cli: convert: --quality needs a whole number, not '9x'"},
        FailureCase{"QualityTooBigForAnInt",
                    {"convert", "SRC_OK", "OUT", "--to", "jpg", "--quality", "99999999999"},
                    2,
                    "tamberlo-cli: convert: --quality needs a whole number"},
        FailureCase{"UnknownFormat",
                    {"convert", "SRC_OK", "OUT", "--to", "gif"},
                    2,
                    "tamberlo-cli: convert: unknown format 'gif'"},
        FailureCase{"NoFormat",
                    {"convert", "SRC_OK", "OUT"},
                    2,
                    "tamberlo-cli: convert: needs --to FORMAT"},
        FailureCase{"FormatWithoutValue",
                    {"convert", "SRC_OK", "OUT", "--to"},
                    2,
                    "tamberlo-cli: convert: option '--to' needs a value"},
        FailureCase{"OneFileOnly",
                    {"convert", "SRC_OK", "--to", "bmp"},
                    2,
                    "tamberlo-cli: convert: needs a source and a destination file"},
        FailureCase{"ThreeFiles",
                    {"convert", "SRC_OK", "OUT", "extra", "--to", "bmp"},
                    2,
                    "tamberlo-cli: convert: unexpected argument 'extra'"},
        FailureCase{"UnknownOption",
                    {"convert", "SRC_OK", "OUT", "--to", "bmp", "--fast"},
                    2,
                    "tamberlo-cli: convert: unknown option '--fast'"},
        FailureCase{"FlagWithValue",
                    {"convert", "SRC_OK", "OUT", "--to", "jpg", "--grey=1"},
                    2,
                    "tamberlo-cli: convert: option '--grey' takes no value"},
        FailureCase{"GreyForBmp",
                    {"convert", "SRC_OK", "OUT", "--to", "bmp", "--grey"},
                    2,
                    "tamberlo-cli: convert: --grey applies to jpg and tif only"},
        FailureCase{"QualityForPng",
                    {"convert", "SRC_OK", "OUT", "--to", "png", "--quality", "50"},
                    2,
                    "tamberlo-cli: convert: --quality applies to jpg and webp only"},
        FailureCase{"PlainForPcx",
                    {"convert", "SRC_OK", "OUT", "--to", "pcx", "--plain"},
                    2,
                    "tamberlo-cli: convert: --plain applies to ppm, pgm and pbm only"}),
    [](const auto& info) { return std::string(info.param.name); });

// Help is not an error: exit code 0, empty standard error, and the usage line on standard output.
TEST(ConvertCommand, HelpGoesToStandardOutput) {
  const CliResult o = RunCli({"convert", "--help"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.out.find("Usage: tamberlo-cli convert SRC DST --to FORMAT"), std::string::npos);
  // Every per-format option must be mentioned somewhere in the help text.
  for (const char* option : {"--quality", "--grey", "--plain", "--smoothing", "--no-optimise"}) {
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
  }
}

// The help names the readers of the registry and the formats of the table
// (which keep transparency among them), not a fixed list.
TEST(ConvertCommand, HelpListsTheFormatsOfTheTables) {
  const CliResult o = RunCli({"convert", "--help"});
  EXPECT_EQ(o.code, 0);
  // The expected names come from kit::ReaderTable() at run time, so adding a reader needs no
  // change here.
  for (const kit::ReaderEntry& entry : kit::ReaderTable()) {
    EXPECT_NE(o.out.find(entry.name), std::string::npos) << entry.name;
  }
  // The help must contain the same string that NamesKeepingAlpha() builds. The next line pins that
  // string's exact form, including the "and" before the last name.
  EXPECT_NE(o.out.find("keep transparency: " + kit::NamesKeepingAlpha()), std::string::npos)
      << o.out;
  EXPECT_EQ(kit::NamesKeepingAlpha(), "png, tif, sgi and webp");
  // A fixed phrase such as "24-bit BMP" must not appear, which shows the help is built from the
  // tables.
  EXPECT_EQ(o.out.find("24-bit BMP"), std::string::npos) << o.out;
}

// A transparent source keeps its alpha in the formats that hold it, as its
// slices do; the others get its colours.
TEST(ConvertCommand, KeepsTransparencyWhereTheFormatHoldsIt) {
  const std::string source = kData + "kit_rgba_7x3.png";
  kit::KitImage original;
  ASSERT_EQ(kit::LoadAnyImage(source, original), kit::kSuccess);
  // The comparisons below need a 32-bit original. Otherwise there would be no alpha to keep.
  ASSERT_EQ(original.bpp(), 32);
  ScratchDir dir;
  for (const kit::FormatRow& row : kit::kFormatTable) {
    // Only the first space-separated name of each row is used, both as the --to value and as the
    // file extension.
    const std::string name(row.names.substr(0, row.names.find(' ')));
    SCOPED_TRACE(name);
    const std::string out = dir.File("out." + name);
    std::vector<std::string> args = {"convert", source, out, "--to", name};
    // WebP is written losslessly so that the byte-for-byte pixel comparison below can hold.
    if (row.format == kit::Format::kWebp) args.push_back("--lossless");
    const CliResult o = RunCli(args);
    ASSERT_EQ(o.code, 0) << o.err;
    kit::KitImage image;
    ASSERT_EQ(kit::LoadAnyImage(out, image), kit::kSuccess);
    // The output has 32 bits per pixel exactly when the row says the format keeps alpha. Formats
    // without alpha must come back at another depth.
    EXPECT_EQ(image.bpp() == 32, row.keeps_alpha);
    if (row.keeps_alpha) {
      // Where alpha is kept, the whole pixel buffer must equal the original's, colours and alpha
      // alike.
      EXPECT_EQ(Bytes(image.pixels(), image.pixels() + image.size_bytes()),
                Bytes(original.pixels(), original.pixels() + original.size_bytes()));
    }
  }
}

TEST(ConvertCommand, DoubleDashEndsTheOptions) {
  ScratchDir dir;
  test::WriteBytes(dir.File("-odd.bmp"), test::ReadBytes(kBmpSource));
  // Without "--", "-odd.bmp" is read as an option and refused with exit code 2. Passing
  // dir.File("") makes the relative names refer to the scratch folder, as the existence check
  // shows.
  const CliResult refused =
      RunCli({"convert", "--to", "bmp", "-odd.bmp", "-out.bmp"}, dir.File(""));
  EXPECT_EQ(refused.code, 2);
  const CliResult o =
      RunCli({"convert", "--to", "bmp", "--", "-odd.bmp", "-out.bmp"}, dir.File(""));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("-out.bmp")));
}

// Every name of the format table is accepted in any letter case by both
// commands, and both helps list them.
TEST(FormatNames, BothCommandsTakeEveryNameOfTheTable) {
  // One joined string of writable names must appear verbatim in both commands' help and in slice's
  // error for an unknown format.
  const std::string names = kit::WritableFormatNames();
  for (const char* command : {"convert", "slice"}) {
    const CliResult help = RunCli({command, "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find(names), std::string::npos) << command << " --help:\n" << help.out;
  }
  ScratchDir dir;
  // This list mixes letter cases and other names of the same rows. FindFormat must resolve each
  // one before the commands are tried.
  for (const char* name : {"JPG", "jpeg", "Jpeg", "tiff", "TIF", "Png"}) {
    const kit::FormatRow* row = kit::FindFormat(name);
    ASSERT_NE(row, nullptr) << name;
    // The output name carries no extension, so the format comes from --to.
    const std::string out = dir.File(std::string("c_") + name);
    const CliResult converted = RunCli({"convert", kBmpSource, out, "--to", name});
    EXPECT_EQ(converted.code, 0) << name << ": " << converted.err;
    kit::KitImage image;
    EXPECT_EQ(kit::LoadAnyImage(out, image), kit::kSuccess) << name;

    const std::string folder = dir.File(std::string("s_") + name);
    const CliResult sliced =
        RunCli({"slice", kBmpSource, "--quiet", "--format", name, "--out", folder});
    EXPECT_EQ(sliced.code, 0) << name << ": " << sliced.err;
    // The slice file takes the row's extension rather than the name as typed. For example, "JPG"
    // and "Jpeg" both lead to the same file name.
    EXPECT_TRUE(std::filesystem::exists(folder + "/bmp_win_7x3_1_1." + row->extension)) << name;
  }
  // An unknown --format for slice is a usage error (exit code 2), and its reason lists the
  // accepted names.
  const CliResult unknown = RunCli({"slice", kBmpSource, "--format", "gif"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find(names), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace tamberlo::cli
