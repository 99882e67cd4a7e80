// The format table: every accepted name finds its row in any letter case,
// nothing else does, and the export's list is the table's first rows.
#include "convert/format_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::kit {
namespace {

// Splits the row's space-separated names. For example, "jpg jpeg" gives {"jpg", "jpeg"}, and an
// empty string gives no names.
std::vector<std::string> NamesOf(const FormatRow& row) {
  std::vector<std::string> names;
  std::string_view rest = row.names;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    names.emplace_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return names;
}

// For example, "jpeg" gives "jpeg", "JPEG" and "Jpeg". The cast to unsigned char keeps toupper
// defined for bytes above 127.
std::string Spelled(std::string name, int how) {  // 0 as is, 1 capitals, 2 first capital
  for (size_t i = 0; i < name.size(); ++i) {
    if (how == 1 || (how == 2 && i == 0))
      name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  }
  return name;
}

TEST(FormatTable, EveryAcceptedNameFindsItsRowInAnyLetterCase) {
  std::set<std::string> seen;
  for (const FormatRow& row : kFormatTable) {
    const std::vector<std::string> names = NamesOf(row);
    ASSERT_FALSE(names.empty()) << row.text;
    for (const std::string& name : names) {
      // The set is shared across all rows, so a name listed by two rows fails here.
      EXPECT_TRUE(seen.insert(name).second) << name << " names two rows";
      for (int how = 0; how < 3; ++how) {
        const FormatRow* found = FindFormat(Spelled(name, how));
        ASSERT_NE(found, nullptr) << Spelled(name, how);
        EXPECT_EQ(found->format, row.format) << Spelled(name, how);
      }
    }
    // The list text is a name of its own row ("JPG" finds JPEG).
    ASSERT_NE(FindFormat(row.text), nullptr) << row.text;
    // The row's display text must also lead back to its own row.
    EXPECT_EQ(FindFormat(row.text)->format, row.format);
  }
  // Both long spellings must be accepted names of some row.
  EXPECT_TRUE(seen.count("jpeg") && seen.count("tiff"));
}

TEST(FormatTable, UnknownNamesFindNothing) {
  // Covers the empty name, a prefix, an extension of a name, padding spaces, two names joined, and
  // names no row lists.
  for (const char* name : {"", "gif", "jp", "jpgg", "jpg ", " jpg", "jpg jpeg", "pcd", "webpp"}) {
    EXPECT_EQ(FindFormat(name), nullptr) << "'" << name << "'";
  }
}

TEST(FormatTable, NameListsComeFromTheRows) {
  // The list gives each row's first name, with its second name in parentheses when it has one.
  EXPECT_EQ(WritableFormatNames(),
            "jpg (jpeg), png, bmp, tif (tiff), ppm, pgm, pbm, pcx, pic, sgi, webp");
  // Two names are joined with "and", longer lists use commas before the last "and", and a single
  // name stands alone.
  EXPECT_EQ(NamesTaking(kTakesGrey), "jpg and tif");
  EXPECT_EQ(NamesTaking(kTakesPlain), "ppm, pgm and pbm");
  EXPECT_EQ(NamesTaking(kTakesQuality), "jpg and webp");
  EXPECT_EQ(NamesTaking(kTakesLossless), "webp");
}

TEST(FormatTable, SettingsOutsideTheirRangeAreRefusedOnlyWhereTaken) {
  WriteSettings bad;
  bad.quality = 0;
  // Quality 0 is refused for JPEG, which takes a quality, but accepted for PNG, which does not.
  EXPECT_FALSE(SettingsValid(Format::kJpeg, bad));
  EXPECT_TRUE(SettingsValid(Format::kPng, bad));
  bad.quality = 100;
  // With quality back in range, smoothing 101 alone is enough to refuse the settings.
  bad.smoothing = 101;
  EXPECT_FALSE(SettingsValid(Format::kJpeg, bad));
  EXPECT_TRUE(SettingsValid(Format::kJpeg, WriteSettings{}));
}

// The desktop tool's file-type list is read by index: its items must be the
// table's first rows, in the same order.
TEST(FormatTable, FirstRowsAreTheDesktopFileTypeList) {
  // The UI file is located relative to the test data directory, two levels up.
  std::ifstream ui(std::string(TAMBERLO_TEST_DATA) + "/../../src/app/main_window.ui");
  if (!ui) GTEST_SKIP() << "no desktop tool sources";
  std::stringstream text;
  text << ui.rdbuf();
  const std::string all = text.str();
  // Finds the combo box by its name attribute.
  const size_t start = all.find("name=\"组合框_文件类型\"");
  ASSERT_NE(start, std::string::npos);
  // Cuts the text off at that widget's closing tag, so only its own items are collected.
  const std::string list = all.substr(start, all.find("</widget>", start) - start);
  std::vector<std::string> items;
  for (size_t at = list.find("<string>"); at != std::string::npos;
       at = list.find("<string>", at + 1)) {
    // 8 is the length of "<string>".
    const size_t from = at + 8;
    items.push_back(list.substr(from, list.find("</string>", from) - from));
  }
  // The list has exactly ten items, each compared with the text of the table row at the same
  // index.
  ASSERT_EQ(items.size(), 10u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], kFormatTable[i].text) << i;
}

}  // namespace
}  // namespace tamberlo::kit
