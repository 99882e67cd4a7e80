/*
 * Tests the path-text helpers against tables of cases: splitting text at a separator, splitting a
 * path list, taking the base, file or extension part of a path, and cutting a path back to its
 * folder. Each parameterised suite runs one check over every row of its table, so adding a row
 * adds a case.
 */
#include "intake/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tamberlo::intake::FindNamePart;
using tamberlo::intake::FolderOf;
using tamberlo::intake::GetNamePart;
using tamberlo::intake::SplitPathList;
using tamberlo::intake::SplitText;

using Pieces = std::vector<std::string>;

// One row of the splitting table: the text, the separator, and the exact pieces expected, in
// order.
struct SplitCase {
  const char* text;
  const char* separator;
  Pieces expected;
};

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, FollowsTheSplittingRule) {
  EXPECT_EQ(SplitText(GetParam().text, GetParam().separator), GetParam().expected);
}

// The rows pin down the rule: empty text gives no pieces, a trailing separator adds no empty last
// piece, but leading or doubled separators keep their empty pieces. "\r\n" splits only at the
// pair, and an empty separator leaves the text whole.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitTextTest,
    testing::Values(SplitCase{"", ";", {}}, SplitCase{"a", ";", {"a"}},
                    SplitCase{"a;b", ";", {"a", "b"}}, SplitCase{"a;b;", ";", {"a", "b"}},
                    SplitCase{";a", ";", {"", "a"}}, SplitCase{"a;;b", ";", {"a", "", "b"}},
                    SplitCase{";", ";", {""}}, SplitCase{";;", ";", {"", ""}},
                    SplitCase{"a\r\nb\r\n", "\r\n", {"a", "b"}},
                    SplitCase{"a\rb\nc", "\r\n", {"a\rb\nc"}},
                    SplitCase{"/图片/长图.png", "/", {"", "图片", "长图.png"}},
                    // a separator that is itself a wide character splits only at characters
                    SplitCase{"甲乙甲", "乙", {"甲", "甲"}}, SplitCase{"abc", "", {"abc"}}));

// With an empty separator, the list splits only at CRLF, so a ';' inside a path such as
// "/a/x;y.png" survives.
TEST(SplitPathList, EmptySeparatorMeansCrLf) {
  EXPECT_EQ(SplitPathList("/a/x;y.png\r\n/b/z.jpg\r\n", ""), (Pieces{"/a/x;y.png", "/b/z.jpg"}));
  EXPECT_EQ(SplitPathList("/a/1.png;/a/2.png", ";"), (Pieces{"/a/1.png", "/a/2.png"}));
}

// Expected parts of one path: the base is the name before its first dot, the file is the whole
// last name, and the extension is the name after its last dot.
struct NameCase {
  const char* path;
  const char* base;
  const char* file;
  const char* extension;
};

class GetNamePartTest : public testing::TestWithParam<NameCase> {};

TEST_P(GetNamePartTest, BaseFileAndExtension) {
  const NameCase& c = GetParam();
  EXPECT_EQ(GetNamePart(c.path, 0), c.base);
  EXPECT_EQ(GetNamePart(c.path, 1), c.file);
  EXPECT_EQ(GetNamePart(c.path, 2), c.extension);
  // An index of -7 gives the same answer as 2, the extension.
  EXPECT_EQ(GetNamePart(c.path, -7), c.extension);
}

// A name with no dot serves as both its own base and its own extension, and "a." gives "a" as its
// extension. ".hidden" has an empty base.
INSTANTIATE_TEST_SUITE_P(
    Table, GetNamePartTest,
    testing::Values(NameCase{"/pics/photo.2023.jpg", "photo", "photo.2023.jpg", "jpg"},
                    NameCase{"/scans/README", "README", "README", "README"},
                    NameCase{"/pics/.hidden", "", ".hidden", "hidden"},
                    NameCase{"long.page.png", "long", "long.page.png", "png"},
                    NameCase{"/a.png/a.png", "a", "a.png", "png"},
                    NameCase{"/pics/a.", "a", "a.", "a"},
                    NameCase{"/图片/长图.第二.png", "长图", "长图.第二.png", "png"},
                    // a trailing '/' leaves no empty last piece: the folder is the name
                    NameCase{"/pics/dir/", "dir", "dir", "dir"}));

// FindNamePart returns no value where the part does not exist. For "/", only the file part exists,
// as an empty string, while GetNamePart turns a missing part into "".
TEST(GetNamePart, PathsWithoutSuchPartGiveNothing) {
  // The cases that have no answer: an empty path, and a name that is empty.
  EXPECT_FALSE(FindNamePart("", 0).has_value());
  EXPECT_FALSE(FindNamePart("", 1).has_value());
  EXPECT_FALSE(FindNamePart("", 2).has_value());
  EXPECT_FALSE(FindNamePart("/", 0).has_value());
  EXPECT_EQ(FindNamePart("/", 1), std::string());
  EXPECT_FALSE(FindNamePart("/", 2).has_value());
  EXPECT_EQ(GetNamePart("", 0), "");
  // "." is a name whose only piece is empty: base and extension are empty.
  EXPECT_EQ(FindNamePart("/x/.", 0), std::string());
}

// The folder keeps its trailing slash. A bare name with no slash has an empty folder.
TEST(FolderOf, UpToTheLastSlash) {
  EXPECT_EQ(FolderOf("/pics/long.page.png"), "/pics/");
  EXPECT_EQ(FolderOf("/a.png/a.png"), "/a.png/");
  EXPECT_EQ(FolderOf("long.png"), "");
  EXPECT_EQ(FolderOf("/x.png"), "/");
}

}  // namespace
