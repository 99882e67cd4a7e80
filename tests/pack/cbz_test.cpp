// CBZ packs read back with Python's zipfile: the pages in slice order under
// zero-padded names, each the slice file's bytes, and ComicInfo.xml with the
// page count and every page's size.
#include <gtest/gtest.h>

#include <sstream>

#include "pack/pack.h"
#include "pack_test_util.h"

namespace {

// The archive's entries in order, one "name compress_type" line each; the
// entries are extracted into folder.
std::vector<std::string> Unzip(const std::string& archive, const std::string& folder) {
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "z.extractall(sys.argv[2])\n"
      "for i in z.infolist(): print(i.filename, i.compress_type)\n";
  int status = -1;
  const std::string out = RunTool(
      std::string(kPython) + " -c " + Quoted(script) + " " + Quoted(archive) + " " + Quoted(folder),
      &status);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (status != 0) lines.push_back("python failed");
  return lines;
}

std::string Text(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST(Cbz, PagesInSliceOrderWithComicInfo) {
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  // Twelve slices of mixed sizes and formats, listed out of name order: the
  // pack follows the list, not the names.
  std::vector<pk::PackPage> pages;
  for (int i = 0; i < 12; ++i) {
    const kit::Format format = i == 4   ? kit::Format::kPng
                               : i == 7 ? kit::Format::kBmp
                                        : kit::Format::kJpeg;
    pages.push_back(Slice(dir.path(),
                          "s" + std::to_string(11 - i) + "." +
                              (i == 4   ? "png"
                               : i == 7 ? "bmp"
                                        : "jpg"),
                          40 + i, 30 + 2 * i, format, 24, i + 1));
  }
  const std::string cbz = dir.File("book.cbz");
  ASSERT_TRUE(pk::WritePack(pk::PackKind::kCbz, pages, {"book"}, cbz).ok());

  const std::string out = dir.File("out");
  const std::vector<std::string> entries = Unzip(cbz, out);
  ASSERT_EQ(entries.size(), 13u);
  for (size_t i = 0; i < pages.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%03zu.%s", i + 1, i == 4 ? "png" : i == 7 ? "bmp" : "jpg");
    // Stored when already compressed, deflated (8) otherwise.
    EXPECT_EQ(entries[i], std::string(name) + (i == 7 ? " 8" : " 0"));
    EXPECT_EQ(ReadBytes(out + "/" + name), ReadBytes(pages[i].path)) << name;
  }
  EXPECT_EQ(entries[12], "ComicInfo.xml 8");

  const std::string info = Text(out + "/ComicInfo.xml");
  EXPECT_NE(info.find("<Title>book</Title>"), std::string::npos);
  EXPECT_NE(info.find("<PageCount>12</PageCount>"), std::string::npos);
  size_t from = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string entry = "<Page Image=\"" + std::to_string(i) + "\" ImageWidth=\"" +
                              std::to_string(pages[i].width) + "\" ImageHeight=\"" +
                              std::to_string(pages[i].height) + "\"";
    const size_t at = info.find(entry, from);
    ASSERT_NE(at, std::string::npos) << entry;
    from = at + 1;
  }
}

TEST(Cbz, PageNamesWidenWithThePageCount) {
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const pk::PackPage page = Slice(dir.path(), "s.jpg", 8, 8, kit::Format::kJpeg);
  const std::vector<pk::PackPage> pages(1000, page);
  const std::string cbz = dir.File("many.cbz");
  ASSERT_TRUE(pk::WritePack(pk::PackKind::kCbz, pages, {"many"}, cbz).ok());
  const std::vector<std::string> entries = Unzip(cbz, dir.File("out"));
  ASSERT_EQ(entries.size(), 1001u);
  EXPECT_EQ(entries.front(), "0001.jpg 0");
  EXPECT_EQ(entries[999], "1000.jpg 0");
}

}  // namespace
