// tamberlo-cli's argument syntax, the same for every command: where options,
// values and file names may stand, "--", and the refusals in our own words.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "support/cli_runner.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::cli {
namespace {

using test::CliResult;
using test::RunCli;
using test::ScratchDir;

const std::string kBmpSource = std::string(TAMBERLO_TEST_DATA) + "/convert/bmp_win_7x3.bmp";

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += "'" + a + "' ";
  return text;
}

std::vector<std::string> List(const std::string& folder) {
  return tamberlo::test::FolderEntries(folder);
}

// The line a command's usage error prints.
std::string Usage(const std::string& command, const std::string& message) {
  return "tamberlo-cli: " + command + ": " + message + " (try 'tamberlo-cli " + command +
         " --help')\n";
}

TEST(Arguments, RefusalsNameTheArgumentAsWritten) {
  ScratchDir dir;
  test::WriteBytes(dir.File("a.bmp"), test::ReadBytes(kBmpSource));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      // Long names in full only: an ambiguous or a unique abbreviation, with
      // or without a value, is unknown.
      {{"slice", "a.bmp", "--row", "2"}, Usage("slice", "unknown option '--row'")},
      {{"slice", "a.bmp", "--stitch", "--natural"}, Usage("slice", "unknown option '--natural'")},
      {{"slice", "a.bmp", "--qui=1"}, Usage("slice", "unknown option '--qui'")},
      {{"convert", "a.bmp", "o.bmp", "--t", "bmp"}, Usage("convert", "unknown option '--t'")},
      {{"join", "m.json", "--bogus=1"}, Usage("join", "unknown option '--bogus'")},
      // A short letter stands alone.
      {{"slice", "a.bmp", "-qh"}, Usage("slice", "unknown option '-qh'")},
      {{"convert", "a.bmp", "o.bmp", "--to", "bmp", "-h=1"},
       Usage("convert", "unknown option '-h=1'")},
      // A value given to an option that takes none.
      {{"slice", "a.bmp", "--quiet=1"}, Usage("slice", "option --quiet takes no value")},
      {{"join", "m.json", "--help=1"}, Usage("join", "--help takes no value")},
      // A value missing at the end, each command in its words; an empty one.
      {{"slice", "a.bmp", "--rows"}, Usage("slice", "option --rows needs a value")},
      {{"slice", "a.bmp", "--name"}, Usage("slice", "option --name needs a template")},
      {{"join", "m.json", "--source"}, Usage("join", "--source needs a number")},
      {{"slice", "a.bmp", "--out="}, Usage("slice", "--out needs a folder")},
      {{"join", "m.json", "--out="}, Usage("join", "--out needs a file name")},
      // --smart's value only after "=", and checked when given empty.
      {{"slice", "a.bmp", "--smart="},
       Usage("slice", "--smart=S needs a sensitivity from 0 to 100, not ''")},
      // After "--" an option's name is a file name.
      {{"join", "--", "--out", "x.png"}, Usage("join", "one manifest at a time")},
      // The global options are one word, written in full, before any command.
      {{"--hel"}, "tamberlo-cli: unknown command '--hel' (try --help)\n"},
      {{"-hV"}, "tamberlo-cli: unknown command '-hV' (try --help)\n"},
      {{"--version=1"}, "tamberlo-cli: unknown command '--version=1' (try --help)\n"},
      {{"--", "slice", "a.bmp"}, "tamberlo-cli: unknown command '--' (try --help)\n"},
  };
  for (const Case& c : cases) {
    const CliResult o = RunCli(c.args, dir.File(""));
    EXPECT_EQ(o.code, 2) << Joined(c.args);
    EXPECT_EQ(o.err, c.err) << Joined(c.args);
    EXPECT_EQ(o.out, "") << Joined(c.args);
  }
  EXPECT_EQ(List(dir.File("")), std::vector<std::string>{"a.bmp"});
}

// Options before, between and after the files, with "=V" or the value
// next, "-q" for --quiet, and after "--" a file named like an option; the
// same when POSIXLY_CORRECT asks getopt to stop at the first file.
TEST(Arguments, OptionsAndFilesInAnyOrder) {
  for (const bool posixly_correct : {false, true}) {
    ScratchDir dir;
    for (const char* name : {"a.bmp", "--rows.bmp"})
      test::WriteBytes(dir.File(name), test::ReadBytes(kBmpSource));
    if (posixly_correct) setenv("POSIXLY_CORRECT", "1", 1);
    const CliResult o = RunCli(
        {"slice", "--cols=2", "a.bmp", "--format", "png", "--out", "o", "-q", "--", "--rows.bmp"},
        dir.File(""));
    unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(List(dir.File("o")), (std::vector<std::string>{"--rows_1_1.PNG", "--rows_1_2.PNG",
                                                             "a_1_1.PNG", "a_1_2.PNG"}))
        << "POSIXLY_CORRECT " << posixly_correct;
  }
}

// --smart takes its value only after "=": the word after it is a file, as
// is "-" alone; the readable file is still sliced.
TEST(Arguments, OptionalValueNeverTakesTheNextWord) {
  ScratchDir dir;
  test::WriteBytes(dir.File("a.bmp"), test::ReadBytes(kBmpSource));
  const CliResult o = RunCli({"slice", "a.bmp", "--smart", "50", "-", "--out", "o"}, dir.File(""));
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("skipped '50'"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("skipped '-'"), std::string::npos) << o.err;
  EXPECT_EQ(List(dir.File("o")), std::vector<std::string>{"a_1_1.JPG"});
}

// join takes "--name=V" like the other commands.
TEST(Arguments, JoinTakesEqualsValues) {
  ScratchDir dir;
  test::WriteBytes(dir.File("a.bmp"), test::ReadBytes(kBmpSource));
  const CliResult sliced = RunCli(
      {"slice", "a.bmp", "--rows=2", "--format=png", "--out=s", "--manifest=s/m.json", "--quiet"},
      dir.File(""));
  ASSERT_EQ(sliced.code, 0) << sliced.err;
  const CliResult joined =
      RunCli({"join", "s/m.json", "--out=back", "--to=bmp", "--source=1"}, dir.File(""));
  EXPECT_EQ(joined.code, 0) << joined.err;
  kit::KitImage back, source;
  ASSERT_EQ(kit::LoadAnyImage(dir.File("back"), back), kit::kSuccess);
  ASSERT_EQ(kit::LoadAnyImage(kBmpSource, source), kit::kSuccess);
  EXPECT_EQ(test::PixelsOf(back), test::PixelsOf(source));
}

}  // namespace
}  // namespace tamberlo::cli
