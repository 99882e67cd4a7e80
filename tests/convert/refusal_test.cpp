// Why a source is refused: one line for each cause (no regular file, unknown
// format with what it looks like, unsupported variant, truncated or damaged
// data, too large), the same from whole and from row-by-row decoding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/own_formats_support.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit {
namespace {

using test::Bytes;

const std::string kHostile = std::string(TAMBERLO_TEST_DATA) + "/hostile/";

struct RefusalCase {
  const char* name;
  std::string file;  // a hostile corpus file, or "@name" for one made below
  StatusCode code;
  std::string reason;
};

// The files made at run time: what the first bytes of other formats look
// like, and paths that are no regular file.
std::string Make(const test::ScratchDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  const auto write = [&](const std::string& head) {
    Bytes bytes(head.begin(), head.end());
    bytes.resize(64, 0);
    test::WriteBytes(path, bytes);
  };
  if (name == "folder") {
    mkdir(path.c_str(), 0700);
  } else if (name == "pipe") {
    mkfifo(path.c_str(), 0600);
  } else if (name == "device") {
    return "/dev/null";
  } else if (name == "empty") {
    test::WriteBytes(path, {});
  } else if (name == "gif") {
    write("GIF89a\x01\x00\x01\x00");
  } else if (name.rfind("gif_screen_", 0) == 0) {
    // gif_screen_W_H_frame_FW_FH: a 2-colour screen around a frame whose
    // data hold one pixel.
    unsigned w = 0, h = 0, fw = 0, fh = 0;
    std::sscanf(name.c_str(), "gif_screen_%u_%u_frame_%u_%u", &w, &h, &fw, &fh);
    const auto le = [](unsigned v) { return std::string{char(v & 255), char(v >> 8)}; };
    const std::string gif = "GIF89a" + le(w) + le(h) +
                            std::string("\x80\0\0\0\0\0\xFF\xFF\xFF", 9) + "," + le(0) + le(0) +
                            le(fw) + le(fh) + std::string("\0\x02\x02\x44\x01\0;", 8);
    test::WriteBytes(path, Bytes(gif.begin(), gif.end()));
  } else if (name == "webp") {
    write(std::string("RIFF\x24\x00\x00\x00WEBPVP8 ", 16));
  } else if (name == "heic") {
    write(
        std::string("\x00\x00\x00\x18"
                    "ftypheic\x00\x00\x00\x00",
                    16));
  } else if (name == "avif") {
    write(
        std::string("\x00\x00\x00\x1C"
                    "ftypavif\x00\x00\x00\x00",
                    16));
  } else if (name == "mp4") {
    write(
        std::string("\x00\x00\x00\x18"
                    "ftypisom\x00\x00\x00\x00",
                    16));
  } else if (name == "psd") {
    write("8BPS\x00\x01");
  } else if (name == "jxl") {
    write("\xFF\x0A\xFA");
  } else if (name == "ico") {
    write(std::string("\x00\x00\x01\x00\x01\x00", 6));
  } else if (name == "pdf") {
    write("%PDF-1.7\n");
  } else if (name == "pgm") {
    Bytes bytes{'P', '5', '\n', '9', ' ', '9', '\n', '2', '5', '5', '\n', 1, 2, 3};
    test::WriteBytes(path, bytes);
  } else if (name == "text") {
    write("just some words\n");
  }
  return path;
}

const std::string kUnknown = "unknown format (looks like ";
const std::string kNoReader = ", which no reader decodes)";

const RefusalCase kCases[] = {
    {"Missing", "@missing", StatusCode::kNotAFile, "not a regular file: no such file"},
    {"Folder", "@folder", StatusCode::kNotAFile, "not a regular file: it is a folder"},
    {"Pipe", "@pipe", StatusCode::kNotAFile, "not a regular file: it is a pipe"},
    {"Device", "@device", StatusCode::kNotAFile, "not a regular file: it is a device"},
    {"Empty", "@empty", StatusCode::kCorrupt, "the file is empty"},
    // Formats that are read: their bare signatures are damaged files.
    {"Gif", "@gif", StatusCode::kCorrupt,
     "damaged GIF: wrong record type detected (giflib error 107)"},
    {"WebP", "@webp", StatusCode::kCorrupt, "damaged WebP header: libwebp finds a bitstream error"},
    {"Heic", "@heic", StatusCode::kCorrupt,
     "damaged or truncated HEIF: Unsupported file-type: Unspecified: File does not include any "
     "supported brands."},
    {"Avif", "@avif", StatusCode::kCorrupt,
     "damaged or truncated HEIF: Unsupported file-type: Unspecified: File does not include any "
     "supported brands."},
    {"Mp4", "@mp4", StatusCode::kUnknownFormat, "unknown format: no reader knows its first bytes"},
    {"Psd", "@psd", StatusCode::kUnknownFormat, kUnknown + "PSD" + kNoReader},
    {"JpegXl", "@jxl", StatusCode::kUnknownFormat, kUnknown + "JPEG XL" + kNoReader},
    {"Ico", "@ico", StatusCode::kUnknownFormat, kUnknown + "ICO" + kNoReader},
    {"Pdf", "@pdf", StatusCode::kUnknownFormat, kUnknown + "PDF" + kNoReader},
    {"PgmCut", "@pgm", StatusCode::kCorrupt, "truncated PNM: 3 bytes of data for 9 x 9 pixels"},
    {"Text", "@text", StatusCode::kUnknownFormat,
     "unknown format: no reader knows its first bytes"},
    {"Png16Cut", "png_16bit_rgb_cut_in_idat.png", StatusCode::kCorrupt,
     "truncated PNG: chunk IDAT claims 5140 bytes, the file holds 5126 more"},
    {"Jpeg12", "jpeg_precision_12.jpg", StatusCode::kUnsupported, "12-bit JPEG is not supported"},
    {"Bmp64", "bmp_64bit.bmp", StatusCode::kUnsupported, "64-bit BMP is not supported"},
    {"BmpHuffman", "bmp_os2v2_huffman.bmp", StatusCode::kUnsupported,
     "Huffman-compressed (OS/2) BMP is not supported"},
    {"BmpRleNoPalette", "bmp_rle8.bmp", StatusCode::kCorrupt,
     "truncated BMP: the file ends inside its palette"},
    {"BmpRleCut", "bmp_rle8_cut_mid_run.bmp", StatusCode::kCorrupt,
     "truncated BMP: the RLE data end at row 10"},
    {"BmpMaskZero", "bmp_16bit_blue_mask_zero.bmp", StatusCode::kCorrupt,
     "damaged BMP bit fields: the blue mask is 0"},
    {"BmpIndex", "bmp_8bit_index_beyond_palette.bmp", StatusCode::kCorrupt,
     "damaged BMP: pixel index 200 beyond the palette's 4 colours"},
    {"TiffCompression", "tiff_compression_unknown.tif", StatusCode::kUnsupported,
     "TIFF compression (12345) is not supported"},
    {"Tiff3Bit", "tiff_bits_per_sample_3.tif", StatusCode::kUnsupported,
     "unsupported TIFF: Sorry, can not handle images with 3-bit samples"},
    {"PcxTwoPlanes", "pcx_two_planes.pcx", StatusCode::kUnsupported,
     "2 plane(s) of 8 bits: PCX is supported with 1, 2, 4 or 8 bits in one plane, 1 bit in 2 to 4 "
     "planes and 8 bits in 3"},
    {"JpegCut", "jpeg_trunc_scan_half.jpg", StatusCode::kCorrupt,
     "truncated JPEG: the file ends before the picture does"},
    {"PngCut", "png_trunc_in_idat.png", StatusCode::kCorrupt,
     "truncated PNG: chunk IDAT claims 1681 bytes, the file holds 838 more"},
    {"BmpCut", "bmp_trunc_half_pixels.bmp", StatusCode::kCorrupt,
     "truncated BMP: 23 rows of 112 bytes do not fit in the file's 1288 bytes of pixels"},
    {"PcxCut", "pcx24_trunc_in_data.pcx", StatusCode::kCorrupt,
     "truncated PCX: the file ends early"},
    {"PngCrc", "png_bad_ihdr_crc.png", StatusCode::kCorrupt, "damaged PNG: IHDR: CRC error"},
    {"PngPalette", "png_palette_index_beyond_table.png", StatusCode::kCorrupt,
     "damaged PNG: pixels point past the end of the palette"},
    {"BmpOffset", "bmp_pixel_offset_past_end.bmp", StatusCode::kCorrupt,
     "damaged BMP header: the pixels' offset 100000 lies outside the headers and the file"},
    {"PngHuge", "png_ihdr_100000x100000.png", StatusCode::kTooLarge,
     "too large: 100000 x 100000 pixels need 9537 MiB, over the limit of 4096 MiB"},
    {"JpegHuge", "jpeg_65500x65500_tiny.jpg", StatusCode::kTooLarge,
     "too large: 65500 x 65500 pixels need 12275 MiB, over the limit of 4096 MiB"},
    {"TiffHuge", "tiff_65535x65535_tiny_strips.tif", StatusCode::kTooLarge,
     "too large: 65535 x 65535 pixels need 16384 MiB, over the limit of 4096 MiB"},
    // A screen of more than 2^28 pixels that its first frame covers less
    // than a sixteenth of; the file's size does not count (a comment can pad
    // it), the sizes name the bomb.
    {"GifScreenAroundDot", "gif_screen_65535x65535_frame_1x1.gif", StatusCode::kTooLarge,
     "too large: a GIF screen of 65535 x 65535 pixels around a first frame of 1 x 1"},
    {"GifScreenAroundSmallFrame", "@gif_screen_20000_20000_frame_4999_4999", StatusCode::kTooLarge,
     "too large: a GIF screen of 20000 x 20000 pixels around a first frame of 4999 x 4999"},
    // A sixteenth covered: past that rule, on to the data the frame needs.
    {"GifScreenAroundSixteenth", "@gif_screen_20000_20000_frame_5000_5000", StatusCode::kCorrupt,
     "damaged GIF: 36 bytes cannot hold 20000 x 20000 pixels"},
    {"PngHugeText", "png_huge_tEXt_chunk.png", StatusCode::kCorrupt,
     "truncated PNG: chunk tEXt claims 1073741823 bytes, the file holds 16 more"},
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, SaysWhyInOneLine) {
  const RefusalCase& c = GetParam();
  test::ScratchDir dir;
  const std::string path = c.file[0] == '@' ? Make(dir, c.file.substr(1)) : kHostile + c.file;
  KitImage image;
  const Status status = LoadImage(path, image);
  EXPECT_EQ(status.code(), c.code) << status.reason();
  EXPECT_EQ(status.reason(), c.reason);
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(LoadAnyImage(path, image), CodeOf(status));

  // Row by row: refused at Open, or at a later row or the end, with the same line.
  RowSource rows;
  if (rows.Open(path).ok()) {
    std::vector<uint8_t> row(static_cast<size_t>(rows.width()) * 3);
    uint8_t* const pointers[1] = {row.data()};
    bool sound = true;
    for (int32_t y = 0; y < rows.height() && sound; ++y) sound = rows.ReadRows(pointers, 1);
    EXPECT_FALSE(sound && rows.Finish());
  }
  EXPECT_EQ(rows.failure().code(), c.code);
  EXPECT_EQ(rows.failure().reason(), c.reason);
}

INSTANTIATE_TEST_SUITE_P(Causes, Refusal, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamberlo::kit
