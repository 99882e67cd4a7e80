// The bitmap object's image block: loading, BMP data out, size queries,
// Create, the error convention and hostile headers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "bitmap/dib.h"
#include "dib_test_support.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace {

using namespace dibtest;
using tamberlo::CDIBException;
using tamberlo::DIB;
using tamberlo::test::ScratchDir;
using tamberlo::test::WriteBytes;
using tamberlo::test::WriteText;
namespace msg = tamberlo::dibmsg;

// Builds a bottom-up 24-bit BMP through MakeBmp: the pixel area is Stride(24, width) * height
// bytes, filled with seed + i * 7 cut to a byte. For width 3 that is 9 pixel bytes per row padded
// to a stride of 12.
std::vector<uint8_t> Bmp24(int width, int height, uint8_t seed = 1) {
  BmpFields s;
  s.width = width;
  s.height = height;
  s.pixels.resize(size_t(Stride(24, width)) * height);
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = uint8_t(seed + i * 7);
  return MakeBmp(s);
}

// The convention for an empty object: every size query answers -1, GetData answers an empty
// vector, and LastError reads kNotCreated both after GetData and after the size getters.
void ExpectEmpty(DIB& d) {
  EXPECT_TRUE(d.Empty());
  EXPECT_TRUE(d.GetData().empty());
  EXPECT_EQ(d.LastError(), msg::kNotCreated);
  EXPECT_EQ(d.GetWidth(), -1);
  EXPECT_EQ(d.GetHeight(), -1);
  EXPECT_EQ(d.GetBitDepth(), -1);
  EXPECT_EQ(d.LastError(), msg::kNotCreated);
}

// A new object has empty error text until something queries it; ExpectEmpty then shows that those
// queries set kNotCreated.
TEST(DibState, NewObjectIsEmptyWithEmptyText) {
  DIB d;
  EXPECT_TRUE(d.LastError().empty());
  ExpectEmpty(d);
}

// LastError reports only the latest call. A refused depth sets kBadDepth, and the next successful
// Create empties the text again.
TEST(DibState, SuccessAfterFailureEmptiesTheText) {
  DIB d;
  EXPECT_FALSE(d.Create(1, 1, 2));
  EXPECT_EQ(d.LastError(), msg::kBadDepth);
  EXPECT_TRUE(d.Create(1, 1, 24));
  EXPECT_TRUE(d.LastError().empty());
}

// 100 characters of three bytes make 300 bytes. Cutting at 254 would split the 85th character (254
// = 84 * 3 + 2), so the exception keeps 252 bytes, which is 84 whole characters. A short message
// passes through unchanged.
TEST(DibState, ExceptionKeepsAtMost254BytesWithoutSplittingACharacter) {
  std::string chinese;
  for (int i = 0; i < 100; ++i) chinese += "位";  // three bytes each
  CDIBException e(chinese.c_str());
  EXPECT_EQ(std::strlen(e.what()), 252u);
  EXPECT_EQ(std::string(e.what()), chinese.substr(0, 252));
  EXPECT_STREQ(CDIBException(msg::kOutOfRange).what(), msg::kOutOfRange);
}

// --- LoadData / LoadFile -----------------------------------------------------

TEST(DibLoad, PresentEmptyBlockEmptiesTheObject) {
  // A vector that is present but empty counts as data: it fails as unsupported and drops the 2x2
  // image, unlike the null block in the next test.
  DIB d;
  ASSERT_TRUE(d.Create(2, 2, 24));
  EXPECT_FALSE(d.LoadData(std::vector<uint8_t>()));
  EXPECT_EQ(d.LastError(), msg::kUnsupported);
  ExpectEmpty(d);
}

// A null pointer with length 0 fails in the same way but leaves the 3x2 image in place.
TEST(DibLoad, NoBlockAtAllKeepsTheImage) {
  DIB d;
  ASSERT_TRUE(d.Create(3, 2, 8));
  EXPECT_FALSE(d.LoadData(nullptr, 0));
  EXPECT_EQ(d.LastError(), msg::kUnsupported);
  EXPECT_EQ(d.GetWidth(), 3);
}

// Each path fails to open with kCannotOpen and leaves the 4x3 image in place; the cases table
// holds only paths, so the fifo is created after it.
TEST(DibLoad, FileThatCannotBeOpenedKeepsTheImage) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char* name;
    std::string path;
    const char* message;
  } cases[] = {
      {"missing", dir.File("no-such.bmp"), msg::kCannotOpen},
      {"directory", dir.File(""), msg::kCannotOpen},
      {"fifo without a writer", dir.File("fifo"), msg::kCannotOpen},
      {"character device", "/dev/zero", msg::kCannotOpen},
  };
  // mkfifo must succeed before the loop, or the fifo case would only repeat the missing-file case.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIB d;
    ASSERT_TRUE(d.Create(4, 3, 24));
    EXPECT_FALSE(d.LoadFile(c.path));
    EXPECT_EQ(d.LastError(), c.message);
    EXPECT_EQ(d.GetWidth(), 4);
  }
  DIB d;
  ASSERT_TRUE(d.Create(4, 3, 24));
  // A null path is reported as kBadArgument rather than kCannotOpen, and it too keeps the image.
  EXPECT_FALSE(d.LoadFile(static_cast<const char*>(nullptr)));
  EXPECT_EQ(d.LastError(), msg::kBadArgument);
  EXPECT_EQ(d.GetWidth(), 4);
}

// The same bytes loaded from a file and from a block give back exactly those bytes from GetData.
TEST(DibLoad, FileAndBlockGiveTheSameImage) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<uint8_t> bytes = Bmp24(5, 3);
  const std::string path = dir.File("five.bmp");
  ASSERT_TRUE(WriteBytes(path, bytes));
  DIB from_file, from_block;
  ASSERT_TRUE(from_file.LoadFile(path));
  ASSERT_TRUE(from_block.LoadData(bytes));
  EXPECT_EQ(from_file.GetData(), bytes);
  EXPECT_EQ(from_block.GetData(), bytes);

  // An unusable file empties the object (unlike one that cannot be opened).
  const std::string junk = dir.File("junk.bmp");
  // The text is longer than the 54-byte headers but has no BMP signature, so it opens and then
  // fails as unsupported, and this time the object is emptied.
  ASSERT_TRUE(WriteText(junk, "not a bitmap at all, but long enough to be read as one......"));
  EXPECT_FALSE(from_file.LoadFile(junk));
  EXPECT_EQ(from_file.LastError(), msg::kUnsupported);
  EXPECT_TRUE(from_file.Empty());
}

TEST(DibLoad, FileBeyondFourGibibytesIsRefused) {
  // A BMP file image cannot be larger than its 32-bit size field; the file
  // is sparse, so this costs no disk space.
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.File("huge.bmp");
  const std::vector<uint8_t> bytes = Bmp24(2, 2);
  ASSERT_TRUE(WriteBytes(path, bytes));
  // Extending the file to 2^32 + 54 bytes makes it one header past what a 32-bit size can
  // describe; where truncate cannot do this, the test is skipped.
  if (truncate(path.c_str(), (off_t(1) << 32) + 54) != 0) GTEST_SKIP() << "no sparse files here";
  DIB d;
  ASSERT_TRUE(d.Create(1, 1, 24));
  EXPECT_FALSE(d.LoadFile(path));
  EXPECT_EQ(d.LastError(), msg::kUnsupported);
  EXPECT_TRUE(d.Empty());
}

TEST(DibLoad, TwentyFourBitThreeByTwo) {
  DIB d;
  ASSERT_TRUE(d.LoadData(Bmp24(3, 2)));
  EXPECT_EQ(d.GetWidth(), 3);
  EXPECT_EQ(d.GetHeight(), 2);
  EXPECT_EQ(d.GetBitDepth(), 24);
  const std::vector<uint8_t> out = d.GetData();
  ASSERT_EQ(out.size(), 78u);  // 54 + stride 12 * 2
  // Offset 2 holds the file size and offset 10 the pixel offset, which is 54 because a 24-bit
  // image here carries no colour table.
  EXPECT_EQ(Get32(out, 2), 78u);
  EXPECT_EQ(Get32(out, 10), 54u);
}

// The table length follows colours_used: 0 means 2^bits entries for 1, 4 and 8 bits, a nonzero
// count is taken as it stands (even at 24 bits), and 16 bits with 0 has none. Each output puts the
// pixels at 54 + 4 * entries and matches the input byte for byte.
TEST(DibLoad, ColourCountFollowsTheColoursUsedField) {
  struct Case {
    const char* name;
    uint16_t bits;
    uint32_t colours_used;
    uint32_t entries;
  } cases[] = {
      {"8-bit default", 8, 0, 256}, {"8-bit sixteen", 8, 16, 16},      {"1-bit default", 1, 0, 2},
      {"4-bit three", 4, 3, 3},     {"24-bit with a table", 24, 5, 5}, {"16-bit none", 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields s;
    s.width = 2;
    s.height = 2;
    s.bits = c.bits;
    s.colours_used = c.colours_used;
    s.table.assign(4 * c.entries, 0x11);
    s.pixels.assign(size_t(Stride(c.bits, 2)) * 2, 0x22);
    const std::vector<uint8_t> in = MakeBmp(s);
    DIB d;
    ASSERT_TRUE(d.LoadData(in));
    const std::vector<uint8_t> out = d.GetData();
    EXPECT_EQ(Get32(out, 10), 54 + 4 * c.entries);
    EXPECT_EQ(out, in);
  }
}

// The 12-byte core header with 3-byte entries is widened to a 40-byte header with 4-byte entries,
// so the pixels start at 54 + 2 * 4 = 62 and two 4-byte rows bring the size to 70.
TEST(DibLoad, CoreHeaderIsStoredWithAFullHeaderAndFourByteEntries) {
  BmpFields s;
  s.header_size = 12;
  s.width = 3;
  s.height = 2;
  s.bits = 1;
  s.table = {1, 2, 3, 4, 5, 6};  // two entries: blue, green, red
  s.pixels = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
  DIB d;
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  EXPECT_EQ(d.GetWidth(), 3);
  EXPECT_EQ(d.GetHeight(), 2);
  const std::vector<uint8_t> out = d.GetData();
  ASSERT_EQ(out.size(), 54u + 8 + 8);
  EXPECT_EQ(Get32(out, 14), 40u);
  EXPECT_EQ(Get16(out, 26), 1u);  // planes
  EXPECT_EQ(Get16(out, 28), 1u);  // bit count
  EXPECT_EQ(Get32(out, 10), 62u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 54, out.begin() + 62),
            (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
  // The first stored row is the bottom row, y = 1. In 0xA0 bit 7 is set, so pixel 0 takes entry 1
  // (blue 4, green 5, red 6) and pixel 1 takes entry 0.
  EXPECT_EQ(d.GetPixel(0, 1), Rgb(6, 5, 4));  // bottom row, bit 7 set
  EXPECT_EQ(d.GetPixel(1, 1), Rgb(3, 2, 1));
}

// The table is read at 54, and the pixels at offset 60, after the two gap bytes. Index 0 selects
// entry 0 (blue 10, green 20, red 30). The output drops the gap: 54 + 4 + 4 = 62 bytes, with the
// index byte at 58.
TEST(DibLoad, TableIsAlwaysAtOffset54AndPixelsAtTheGivenOffset) {
  BmpFields s;
  s.width = 1;
  s.height = 1;
  s.bits = 8;
  s.colours_used = 1;
  s.table = {10, 20, 30, 0};
  s.pixels = {0xEE, 0xEE, 0, 1, 2, 3};  // two gap bytes, then the row
  s.pixel_offset = 54 + 4 + 2;
  DIB d;
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  EXPECT_EQ(d.GetPixel(0, 0), Rgb(30, 20, 10));
  const std::vector<uint8_t> out = d.GetData();
  ASSERT_EQ(out.size(), 62u);
  EXPECT_EQ(out[58], 0);
}

// A file size field of zero is accepted, while a size larger than the data is refused (see the
// rejected cases).
TEST(DibLoad, FileSizeFieldZeroIsAccepted) {
  std::vector<uint8_t> b = Bmp24(2, 2);
  Put32(b, 2, 0);
  DIB d;
  EXPECT_TRUE(d.LoadData(b));
}

// One row per way a header can make the data unusable; each must fail
// cleanly and leave the object empty.
struct Rejected {
  const char* name;
  std::vector<uint8_t> bytes;
};

// `with` edits a valid 2x2 24-bit description before encoding it, and `patched` overwrites one
// 32-bit field of the finished good file.
std::vector<Rejected> RejectedCases() {
  std::vector<Rejected> out;
  auto with = [](auto edit) {
    BmpFields s;
    s.width = 2;
    s.height = 2;
    s.pixels.assign(16, 0x33);
    edit(s);
    return MakeBmp(s);
  };
  auto patched = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    Put32(b, at, v);
    return b;
  };
  const std::vector<uint8_t> good = with([](BmpFields&) {});
  // 53 bytes is one short of the 54 bytes taken by the two headers.
  out.push_back({"53 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 53)});
  out.push_back({"no BM", patched(good, 0, 0x0000424E)});
  out.push_back({"file size beyond the data", patched(good, 2, uint32_t(good.size() + 1))});
  out.push_back({"compression 3", with([](BmpFields& s) { s.compression = 3; })});
  out.push_back({"compression 1", with([](BmpFields& s) { s.compression = 1; })});
  // Header sizes 108, 124 and 0 are refused; the accepted sizes shown in this file are 40 and 12.
  out.push_back({"header size 108", patched(good, 14, 108)});
  out.push_back({"header size 124", patched(good, 14, 124)});
  out.push_back({"header size 0", patched(good, 14, 0)});
  // Each of these bit counts is outside the depths the loader takes; the field is 16 bits at
  // offset 28.
  for (uint16_t bits : {0, 2, 3, 7, 15, 48, 65535}) {
    std::vector<uint8_t> b = good;
    Put16(b, 28, bits);
    out.push_back({"bit count", b});
  }
  out.push_back({"colours used 2^31", with([](BmpFields& s) { s.colours_used = 0x80000000u; })});
  out.push_back({"colours used 2^32-1", with([](BmpFields& s) { s.colours_used = 0xFFFFFFFFu; })});
  // At 8 bits with colours_used 0 the table must hold 256 * 4 = 1024 bytes, but the file ends
  // after 64 pixel bytes.
  out.push_back({"table beyond the data", with([](BmpFields& s) {
                   s.bits = 8;  // 256 entries needed, none present
                   s.pixels.assign(64, 0);
                 })});
  // The core-header form needs 256 * 3 = 768 table bytes, and only 200 are present.
  out.push_back({"core table beyond the data", with([](BmpFields& s) {
                   s.header_size = 12;
                   s.bits = 8;
                   s.pixels.assign(200, 0);
                 })});
  // A pixel offset equal to the file length leaves no pixel bytes at all.
  out.push_back({"pixel offset at the end", patched(good, 10, uint32_t(good.size()))});
  out.push_back({"pixel offset 2^32-1", patched(good, 10, 0xFFFFFFFFu)});
  return out;
}

// Each case starts from a created 1x1 image, so the test shows that a refused header empties the
// object, besides failing with kUnsupported.
TEST(DibLoad, UnusableDataFailsAndEmptiesTheObject) {
  for (const Rejected& c : RejectedCases()) {
    SCOPED_TRACE(c.name);
    DIB d;
    ASSERT_TRUE(d.Create(1, 1, 24));
    EXPECT_FALSE(d.LoadData(c.bytes));
    EXPECT_EQ(d.LastError(), msg::kUnsupported);
    EXPECT_TRUE(d.Empty());
  }
}

// --- Headers that claim more than the data holds -----------------------------

TEST(DibHostile, MissingRowsReadAsZeroAndWritesToThemAreDropped) {
  // At 3 pixels of 24 bits the stride is 12, so 17 bytes hold the bottom row y = 999 and bytes 0
  // to 4 of row 998.
  BmpFields s;
  s.width = 3;
  s.height = 1000;                // claims 1000 rows
  s.pixels.assign(12 + 5, 0x7F);  // holds one row and five bytes of the next
  DIB d;
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  EXPECT_EQ(d.GetHeight(), 1000);
  EXPECT_EQ(d.GetPixel(0, 999), Rgb(0x7F, 0x7F, 0x7F));  // the stored bottom row
  // Pixel 1 of row 998 uses bytes 3 to 5: blue and green are present as 0x7F, and red lies past
  // the data, so it reads 0.
  EXPECT_EQ(d.GetPixel(1, 998), Rgb(0, 0x7F, 0x7F));     // split by the end of the data
  EXPECT_EQ(d.GetPixel(2, 0), 0u);
  // Writing into a missing row reports success, yet the pixel still reads 0 afterwards.
  EXPECT_TRUE(d.SetPixel(2, 0, Rgb(1, 2, 3)));
  EXPECT_EQ(d.GetPixel(2, 0), 0u);

  // GetData writes the full claimed size, 54 + 12 * 1000 bytes. The missing bytes come out as
  // zero, starting at offset 54 + 17, the first byte after the stored data.
  const std::vector<uint8_t> out = d.GetData();
  ASSERT_EQ(out.size(), 54u + 12 * 1000);
  EXPECT_EQ(out[54], 0x7F);
  EXPECT_EQ(out[54 + 17], 0);
  EXPECT_EQ(out.back(), 0);

  // Mirror, Rotate and CopyRect also read missing rows as zero: the strip's row 9 comes from the
  // stored row 999 and its row 0 from the missing row 990.
  auto mirrored = d.Mirror(1, 1);
  EXPECT_EQ(mirrored->GetPixel(2, 0), Rgb(0x7F, 0x7F, 0x7F));
  auto turned = d.Rotate(90, 0);
  EXPECT_EQ(turned->GetWidth(), 1000);
  DIB strip;
  ASSERT_TRUE(strip.Create(3, 10, 24));
  EXPECT_TRUE(d.CopyRect(0, 990, 3, 10, &strip, 0, 0));
  EXPECT_EQ(strip.GetPixel(0, 9), Rgb(0x7F, 0x7F, 0x7F));
  EXPECT_EQ(strip.GetPixel(0, 0), 0u);
}

// Each header claims far more pixels than its 64 stored bytes. Loading, edge-pixel reads and
// writes, and a one-pixel CopyRect must still succeed without touching memory outside the block.
TEST(DibHostile, HugeClaimedSizesStayInsideTheBlock) {
  struct Case {
    const char* name;
    int32_t width, height;
    uint16_t bits, planes;
  } cases[] = {
      {"max width and height", 0x7FFFFFFF, 0x7FFFFFFF, 24, 1},
      {"max width, 32 bits, max planes", 0x7FFFFFFF, 3, 32, 0xFFFF},
      {"zero planes", 40, 40, 24, 0},
      {"one wide row", 1 << 24, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields s;
    s.width = c.width;
    s.height = c.height;
    s.bits = c.bits;
    s.planes = c.planes;
    // Paletted depths get 4 << bits table bytes, which is 2^bits entries, all 0x40.
    if (c.bits <= 8) s.table.assign(4u << c.bits, 0x40);
    s.pixels.assign(64, 0x55);
    DIB d;
    ASSERT_TRUE(d.LoadData(MakeBmp(s)));
    // Missing bytes read as zero: black, or entry 0 of a paletted image.
    EXPECT_EQ(d.GetPixel(c.width - 1, 0), c.bits <= 8 ? Rgb(0x40, 0x40, 0x40) : 0u);
    EXPECT_TRUE(d.LastError().empty());
    EXPECT_TRUE(d.SetPixel(c.width - 1, c.height - 1, 0xFFFFFF));
    (void)d.GetPixel(1, c.height - 1);
    // Whatever cannot be produced within 4 GiB fails with a message.
    std::vector<uint8_t> out = d.GetData();
    // GetData and Mirror may fail here, but only with kTooLarge; the test does not require either
    // to fail.
    if (out.empty()) {
      EXPECT_EQ(d.LastError(), msg::kTooLarge);
    }
    auto m = d.Mirror(1, 0);
    if (m->Empty()) {
      EXPECT_EQ(d.LastError(), msg::kTooLarge);
    }
    DIB one;
    ASSERT_TRUE(one.Create(1, 1, c.bits));
    EXPECT_TRUE(d.CopyRect(c.width - 1, c.height - 1, 1, 1, &one, 0, 0));
  }
}

TEST(DibHostile, NegativeHeightHasNoAddressablePixelsButKeepsItsRows) {
  // Rows stored top-down: the object takes them over, refuses pixel access
  // (no y satisfies 0 <= y <= height - 1) and writes them back unchanged.
  BmpFields s;
  s.width = 2;
  s.height = -2;
  s.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const std::vector<uint8_t> in = MakeBmp(s);
  DIB d;
  ASSERT_TRUE(d.LoadData(in));
  EXPECT_EQ(d.GetHeight(), -2);
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  EXPECT_EQ(d.LastError(), msg::kOutOfRange);
  EXPECT_FALSE(d.SetPixel(0, 0, 0));
  // Although no pixel is addressable, GetData returns the input bytes unchanged; Mirror then
  // refuses with kBadArgument, while Rotate succeeds and clears the error text.
  EXPECT_EQ(d.GetData(), in);
  auto m = d.Mirror(0, 0);
  EXPECT_TRUE(m->Empty());
  EXPECT_EQ(d.LastError(), msg::kBadArgument);
  auto r = d.Rotate(30, 0);
  EXPECT_FALSE(r->Empty());
  EXPECT_TRUE(d.LastError().empty());
}

// With a negative width there are no pixels, and GetData writes the 54-byte headers only.
TEST(DibHostile, NegativeWidthHasNoPixels) {
  BmpFields s;
  s.width = -5;
  s.height = 3;
  s.pixels.assign(32, 9);
  DIB d;
  ASSERT_TRUE(d.LoadData(MakeBmp(s)));
  EXPECT_EQ(d.GetWidth(), -5);
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  EXPECT_EQ(d.LastError(), msg::kOutOfRange);
  EXPECT_EQ(d.GetData().size(), 54u);
}

// --- Create --------------------------------------------------------------------

TEST(DibCreate, OneBitOneByOne) {
  // A 1x1 1-bit image has 54 header bytes, 8 bytes of table (black, then white) and one 4-byte
  // row, which makes 66, with the pixels at 62.
  DIB d;
  ASSERT_TRUE(d.Create(1, 1, 1));
  const std::vector<uint8_t> out = d.GetData();
  ASSERT_EQ(out.size(), 66u);
  EXPECT_EQ(Get32(out, 2), 66u);
  EXPECT_EQ(Get32(out, 10), 62u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 54, out.begin() + 62),
            (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
}

// Seven 16-bit pixels take 14 bytes, padded to a 16-byte stride for 5 rows. Every header field
// from offset 30 to 53 is zero.
TEST(DibCreate, HeaderAsCreateWritesIt) {
  DIB d;
  ASSERT_TRUE(d.Create(7, 5, 16));
  const std::vector<uint8_t> out = d.GetData();
  ASSERT_EQ(out.size(), 54u + 16 * 5);
  EXPECT_EQ(Get32(out, 14), 40u);
  EXPECT_EQ(Get32(out, 18), 7u);
  EXPECT_EQ(Get32(out, 22), 5u);
  EXPECT_EQ(Get16(out, 26), 1u);
  EXPECT_EQ(Get16(out, 28), 16u);
  for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(Get32(out, at), 0u) << at;
}

TEST(DibCreate, DefaultColourTables) {
  // Reads entry k from its blue, green, red byte order into an Rgb value.
  auto entry = [](DIB& d, int k) {
    const std::vector<uint8_t> out = d.GetData();
    return Rgb(out[54 + 4 * k + 2], out[54 + 4 * k + 1], out[54 + 4 * k]);
  };
  DIB d4;
  ASSERT_TRUE(d4.Create(1, 1, 4));
  const uint32_t expected16[16] = {
      Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
      Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(128, 128, 128),
      Rgb(192, 192, 192), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
      Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(entry(d4, k), expected16[k]) << k;

  DIB d8;
  ASSERT_TRUE(d8.Create(1, 1, 8));
  const struct {
    int k;
    uint32_t colour;
  } expected256[] = {
      {0, Rgb(0, 0, 0)},         {1, Rgb(128, 0, 0)},       {6, Rgb(0, 128, 128)},
      {7, Rgb(192, 192, 192)},   {8, Rgb(192, 220, 192)},   {9, Rgb(166, 202, 240)},
      {10, Rgb(64, 32, 0)},      {63, Rgb(224, 224, 0)},    {64, Rgb(0, 0, 64)},
      {200, Rgb(0, 32, 192)},    {245, Rgb(160, 192, 192)}, {246, Rgb(255, 251, 240)},
      {247, Rgb(160, 160, 164)}, {248, Rgb(128, 128, 128)}, {249, Rgb(255, 0, 0)},
      {250, Rgb(0, 255, 0)},     {251, Rgb(255, 255, 0)},   {252, Rgb(0, 0, 255)},
      {253, Rgb(255, 0, 255)},   {254, Rgb(0, 255, 255)},   {255, Rgb(255, 255, 255)},
  };
  for (const auto& e : expected256) EXPECT_EQ(entry(d8, e.k), e.colour) << e.k;
  // The reserved byte of every entry is 0.
  const std::vector<uint8_t> out = d8.GetData();
  for (int k = 0; k < 256; ++k) EXPECT_EQ(out[54 + 4 * k + 3], 0) << k;
}

// A zero width or height leaves no pixel bytes: the output is the headers plus the full default
// table, 4 << depth bytes, for depths up to 8.
TEST(DibCreate, ZeroSizeHasAnEmptyPixelArea) {
  for (int depth : kDepths) {
    SCOPED_TRACE(depth);
    const size_t table = depth <= 8 ? 4u << depth : 0;
    DIB d;
    ASSERT_TRUE(d.Create(0, 5, depth, 0));
    EXPECT_EQ(d.GetData().size(), 54 + table);
    ASSERT_TRUE(d.Create(5, 0, depth));
    EXPECT_EQ(d.GetData().size(), 54 + table);
  }
}

// Each case starts from a valid 2x2 image, so the empty result proves that a refused Create also
// discards it. For example, 100000 pixels of 24 bits make 300000-byte rows, and 100000 of them
// come to 3e10 bytes, well over 4 GiB.
TEST(DibCreate, RefusedSizesAndDepthsLeaveTheObjectEmpty) {
  struct Case {
    const char* name;
    int32_t width, height, depth;
    const char* message;
  } cases[] = {
      {"depth 2", 1, 1, 2, msg::kBadDepth},
      {"depth 0", 1, 1, 0, msg::kBadDepth},
      {"depth -1", 1, 1, -1, msg::kBadDepth},
      {"negative width", -1, 5, 24, msg::kBadArgument},
      {"negative height", 5, -1, 24, msg::kBadArgument},
      {"beyond 4 GiB", 100000, 100000, 24, msg::kTooLarge},
      {"stride times height overflows", 0x7FFFFFFF, 0x7FFFFFFF, 32, msg::kTooLarge},
      {"one huge row", 0x7FFFFFFF, 1, 32, msg::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIB d;
    ASSERT_TRUE(d.Create(2, 2, 24));
    EXPECT_FALSE(d.Create(c.width, c.height, c.depth, 0));
    EXPECT_EQ(d.LastError(), c.message);
    EXPECT_TRUE(d.Empty());
  }
}

class DibCreateFill : public testing::TestWithParam<int> {};

// The expected colour is whatever SetPixel stores and GetPixel returns at this depth, so paletted
// depths are compared with the stored colour, not the raw fill.
TEST_P(DibCreateFill, EveryPixelTakesTheFillAsSetPixelWouldStoreIt) {
  const int depth = GetParam();
  const uint32_t fill = Rgb(200, 100, 50);
  DIB probe;
  ASSERT_TRUE(probe.Create(1, 1, depth));
  ASSERT_TRUE(probe.SetPixel(0, 0, fill));
  const uint32_t expected = probe.GetPixel(0, 0);

  DIB d;
  ASSERT_TRUE(d.Create(13, 5, depth, int32_t(fill)));
  for (uint32_t c : Pixels(d)) ASSERT_EQ(c, expected);
  // Row padding is never written by pixel operations.
  const std::vector<uint8_t> out = d.GetData();
  const size_t table = depth <= 8 ? 4u << depth : 0;
  // `used` is the number of bytes that hold pixels; for depth 1 that is (13 + 7) / 8 = 2. Every
  // byte from there up to the stride must stay zero after the fill.
  const int used = (depth * 13 + 7) / 8, stride = Stride(depth, 13);
  for (int row = 0; row < 5; ++row)
    for (int i = used; i < stride; ++i) EXPECT_EQ(out[54 + table + row * stride + i], 0);
}

// Runs the fill test once for each depth in kDepths, each instance named by DepthName.
INSTANTIATE_TEST_SUITE_P(AllDepths, DibCreateFill, testing::ValuesIn(kDepths), DepthName);

}  // namespace
