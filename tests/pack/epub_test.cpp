// EPUB packs: epubcheck finds nothing wrong, the mimetype entry comes first
// and stored, and the same slices give the same book.
#include <gtest/gtest.h>

#include "pack/pack.h"
#include "pack_test_util.h"

namespace {

TEST(Epub, PassesEpubcheck) {
  if (!Have(kJava) || !Exists(kEpubCheckJar)) GTEST_SKIP() << "epubcheck is not installed";
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  // A BMP and a WebP slice are not EPUB core media types: they go in as PNG.
  const std::vector<pk::PackPage> pages = {
      Slice(dir.path(), "1.jpg", 800, 1280, kit::Format::kJpeg, 24, 1),
      Slice(dir.path(), "2.png", 800, 600, kit::Format::kPng, 32, 2),
      Slice(dir.path(), "3.bmp", 800, 333, kit::Format::kBmp, 24, 3),
      Slice(dir.path(), "4.webp", 800, 100, kit::Format::kWebp, 24, 4),
  };
  const std::string epub = dir.File("book.epub");
  ASSERT_TRUE(pk::WritePack(pk::PackKind::kEpub, pages, {"Tom & Jerry <1>"}, epub).ok());
  int status = -1;
  const std::string report = RunTool(
      std::string(kJava) + " -jar " + kEpubCheckJar + " --failonwarnings " + Quoted(epub) + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << report;
}

TEST(Epub, MimetypeFirstAndStoredSameSlicesSameBook) {
  tamberlo::intake::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<pk::PackPage> pages = {
      Slice(dir.path(), "1.jpg", 40, 30, kit::Format::kJpeg, 24, 1),
      Slice(dir.path(), "2.jpg", 40, 20, kit::Format::kJpeg, 24, 2)};
  const std::string a = dir.File("a.epub"), b = dir.File("b.epub");
  ASSERT_TRUE(pk::WritePack(pk::PackKind::kEpub, pages, {"same"}, a).ok());
  ASSERT_TRUE(pk::WritePack(pk::PackKind::kEpub, pages, {"same"}, b).ok());
  EXPECT_EQ(ReadBytes(a), ReadBytes(b));

  // The file starts with the stored mimetype entry and no extra field, as
  // readers sniff it: "PK\3\4", method 0 at offset 8, the name at 30.
  const std::vector<uint8_t> bytes = ReadBytes(a);
  ASSERT_GT(bytes.size(), 58u);
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 0);
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 0);
  EXPECT_EQ(std::string(bytes.begin() + 30, bytes.begin() + 58), "mimetypeapplication/epub+zip");

  // A different slice, a different identifier.
  const std::string script =
      "import sys, zipfile, re\n"
      "opf = zipfile.ZipFile(sys.argv[1]).read('OEBPS/content.opf').decode()\n"
      "print(re.search(r'urn:uuid:[0-9a-f-]{36}', opf).group(0))\n";
  const std::string id_a =
      RunTool(std::string(kPython) + " -c " + Quoted(script) + " " + Quoted(a));
  const std::vector<pk::PackPage> other = {pages[1], pages[0]};
  ASSERT_TRUE(pk::WritePack(pk::PackKind::kEpub, other, {"same"}, b).ok());
  const std::string id_b =
      RunTool(std::string(kPython) + " -c " + Quoted(script) + " " + Quoted(b));
  EXPECT_EQ(id_a.size(), 46u) << id_a;
  EXPECT_NE(id_a, id_b);
}

}  // namespace
