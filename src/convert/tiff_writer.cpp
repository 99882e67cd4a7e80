// TIFF writer: one uncompressed little-endian image through libtiff, either
// 24-bit RGB, RGB with unassociated alpha (a 32-bit picture, its colours as
// they are), or 8 bits with a grey ramp as its colour map.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "convert/format_table.h"
#include "convert/tiff_shared.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

bool SetFields(TIFF* tif, const KitImage& image, int depth, std::span<const uint8_t> icc) {
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height())) == 1 &&
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width())) == 1 &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1;
  if (depth == 8) {
    uint16_t ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i * 256);
    ok = ok && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
         TIFFSetField(tif, TIFFTAG_COLORMAP, ramp, ramp, ramp) == 1 &&
         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) == 1;
  } else if (depth == 32) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    ok = ok && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4) == 1 &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
         TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra) == 1;
  } else {
    ok = ok && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1;
  }
  // The profile tag of colour files, with or without alpha.
  if (depth != 8 && !icc.empty())
    ok = ok &&
         TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.data()) == 1;
  // The default strip size: 8192 bytes' worth of rows, at least one.
  return ok && TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
         TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1 &&
         TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0)) == 1;
}

bool WriteRows(TIFF* tif, const KitImage& image) {
  const tmsize_t scanline = TIFFScanlineSize(tif);
  if (scanline <= 0) return false;
  const size_t row_bytes = image.stride();
  const size_t size = std::max(row_bytes, static_cast<size_t>(scanline)) + 4;
  std::unique_ptr<uint8_t, FreeDeleter> buffer(static_cast<uint8_t*>(std::calloc(size, 1)));
  if (!buffer) return false;
  for (int32_t r = 0; r < image.height(); ++r) {
    // libtiff may modify the row it encodes, so it gets a copy; the kit's
    // A, R, G, B pixels become R, G, B, A.
    if (image.bpp() == 32) {
      const uint8_t* s = image.row(r);
      uint8_t* d = buffer.get();
      for (int32_t x = 0; x < image.width(); ++x, s += 4, d += 4) {
        d[0] = s[1];
        d[1] = s[2];
        d[2] = s[3];
        d[3] = s[0];
      }
    } else {
      std::memcpy(buffer.get(), image.row(r), row_bytes);
    }
    if (TIFFWriteScanline(tif, buffer.get(), static_cast<uint32_t>(r), 0) < 0) return false;
  }
  return true;
}

}  // namespace

Status WriteTiff(const std::string& path, const KitImage& image, int depth,
                 std::span<const uint8_t> icc) {
  if ((depth != 8 && depth != 24 && depth != 32) || image.Empty()) return WriteFailed();
  // Alpha comes only from a picture that has it.
  if (depth == 32 && image.bpp() != 32) return WriteFailed();
  // Little-endian ("l") with the default MSB-first bit fill order. A host
  // fill order ("H") would be LSB-first on this machine, and libtiff 4.5.0
  // then reverses the bits of every byte without recording a FillOrder tag:
  // the pixels would be corrupted. Later libtiff versions read "H" as MSB-first.
  TIFF* tif = tiffio::OpenQuietly(path, "wl");
  if (tif == nullptr) return WriteFailed();

  KitImage converted;
  const KitImage* source = &image;
  bool ok = true;
  if (image.bpp() != depth || image.palette_size() != 0) {
    ok = ConvertDepth(image, converted, depth);
    source = &converted;
  }
  ok = ok && SetFields(tif, *source, depth, icc) && WriteRows(tif, *source);
  // Flushing writes the directory; a failure there is a failed file.
  if (ok && TIFFFlush(tif) != 1) ok = false;
  TIFFClose(tif);
  return Written(ok);
}

// Grey is written without alpha; otherwise a 32-bit picture keeps it.
Status WriteTiffFile(const std::string& path, const KitImage& image, const WriteSettings& s) {
  return WriteTiff(path, image, s.grey == 1 ? 8 : image.bpp() == 32 ? 32 : 24, s.icc);
}

}  // namespace tamberlo::kit
