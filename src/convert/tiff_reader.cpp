// TIFF reader: the first image of the file through libtiff's RGBA-image
// interface, which handles whatever photometric interpretations, sample
// layouts and compressions the library build supports. The result is 24-bit
// RGB, or 32-bit A, R, G, B when the interface finds alpha. Unassociated
// alpha keeps the stored colours (the interface would multiply them by
// alpha: its table for that is made the identity); associated alpha's
// colours are divided by alpha again, rounded (0 where alpha is 0), so that
// both read as unassociated pixels.
//
// Grey and RGB pictures of 16 bits per sample, in any layout, are read by
// tiff_wide_samples.cpp instead (the RGBA interface keeps only the high byte
// of grey samples, and drops the alpha of 16-bit grey): every sample becomes
// 8 bits by one rounding rule, associated alpha divided out as above.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "convert/reader.h"
#include "convert/tiff_shared.h"
#include "convert/tiff_wide_samples.h"

namespace tamberlo::kit {

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

class TiffReader final : public Reader {
 public:
  ~TiffReader() override { Reset(); }

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    meta_ = SourceMeta();
    if (target == nullptr) return false;
    lost_data_ = 0;
    tif_ = tiffio::OpenQuietly(path, "r", &lost_data_);
    if (tif_ == nullptr) return false;
    if (TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &width_) != 1 ||
        TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &height_) != 1 || width_ == 0 || height_ == 0) {
      Reset();
      return Refuse(StatusCode::kCorrupt, "damaged TIFF: no picture size in its first directory");
    }
    ReadMeta();
    path_ = path;
    target_ = target;
    return true;
  }

  bool DoDecode() override {
    const bool ok = target_ != nullptr && tif_ != nullptr && ReadPicture();
    if (!ok && refusal().ok()) Refuse(StatusCode::kCorrupt, "damaged or truncated TIFF data");
    Reset();
    return ok;
  }

  void Reset() override {
    if (tif_ != nullptr) TIFFClose(tif_);
    tif_ = nullptr;
    target_ = nullptr;
    path_.clear();
    width_ = height_ = 0;
  }

 private:
  // The ICC profile tag and the orientation tag (1-8; anything else is
  // read as 1, the stored rows as they are); without the tag, the
  // orientation of the XMP packet tag.
  void ReadMeta() {
    uint32_t icc_size = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif_, TIFFTAG_ICCPROFILE, &icc_size, &icc) == 1 && icc != nullptr)
      KeepProfile(meta_, {static_cast<const uint8_t*>(icc), icc_size});
    uint16_t orientation = ORIENTATION_TOPLEFT;
    const bool tagged = TIFFGetField(tif_, TIFFTAG_ORIENTATION, &orientation) == 1;
    stored_orientation_ = orientation >= 1 && orientation <= 8 ? orientation : ORIENTATION_TOPLEFT;
    meta_.orientation = stored_orientation_;
    uint32_t xmp_size = 0;
    void* xmp = nullptr;
    if (!tagged && TIFFGetField(tif_, TIFFTAG_XMLPACKET, &xmp_size, &xmp) == 1 && xmp != nullptr)
      meta_.orientation = XmpOrientation({static_cast<const char*>(xmp), xmp_size});
  }

  bool ReadPicture() {
    // The raster holds four bytes per pixel: refuse, before anything is
    // allocated, a picture whose raster would pass the kit's limit.
    const uint64_t raster_bytes = uint64_t{4} * width_ * height_;
    if (width_ > INT32_MAX || height_ > INT32_MAX || raster_bytes > kMaxPixelBytes)
      return Refuse(PictureTooLarge(width_, height_, 4));
    // A compression this build cannot decode: refused before anything is
    // allocated.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
    if (TIFFIsCODECConfigured(compression) != 1) {
      const TIFFCodec* codec = TIFFFindCODEC(compression);
      return Refuse(StatusCode::kUnsupported,
                    "TIFF compression " +
                        (codec != nullptr ? std::string(codec->name) + " (" : std::string("(")) +
                        std::to_string(compression) + ") is not supported");
    }
    // Uncompressed data cannot expand: strips or tiles holding fewer bytes
    // than the picture needs mean an incomplete file, which would otherwise
    // cost a full-size decode of nothing. Refused before any pixel memory.
    if (compression == COMPRESSION_NONE && !HoldsAllPixels()) {
      return Refuse(StatusCode::kCorrupt,
                    "truncated TIFF: the strips or tiles hold less than the picture needs");
    }
    // Fax codes take at least one bit per row: less data than that is a
    // truncated file, however large the picture it declares.
    if (IsFax(compression) && StoredBytes() * 8 < height_) {
      return Refuse(StatusCode::kCorrupt, "truncated TIFF: less fax data than rows");
    }
    // A variant the RGBA interface cannot convert (sample format, depth,
    // photometric): the same check the read below makes first.
    char why[1024] = {};
    if (TIFFRGBAImageOK(tif_, why) != 1) {
      return Refuse(StatusCode::kUnsupported, std::string("unsupported TIFF: ") + why);
    }
    if (const auto wide = tiffio::WideLayoutOf(tif_)) {
      const Status read =
          tiffio::ReadWideSamples(tif_, *wide, width_, height_, *target_, lost_data_);
      if (!read.ok()) return Refuse(read);
      if (wide->alpha == EXTRASAMPLE_ASSOCALPHA) DivideAlphaOut();
      return true;
    }
    TIFFRGBAImage image;
    if (TIFFRGBAImageBegin(&image, tif_, 1, why) != 1) {
      return Refuse(StatusCode::kCorrupt,
                    lost_data_ > 0 ? "truncated TIFF: the data end early" : "damaged TIFF data");
    }
    const bool ok = ReadRaster(image, raster_bytes);
    TIFFRGBAImageEnd(&image);
    return ok;
  }

  // The picture through the started RGBA interface, as
  // TIFFReadRGBAImageOriented reads it, into the target.
  bool ReadRaster(TIFFRGBAImage& image, uint64_t raster_bytes) {
    const int alpha = image.alpha;
    const int bpp = alpha != 0 ? 32 : 24;
    if (!target_->Allocate(static_cast<int32_t>(width_), static_cast<int32_t>(height_), bpp, 0)) {
      return Refuse(PictureTooLarge(width_, height_, static_cast<unsigned>(bpp / 8)));
    }
    if (alpha == EXTRASAMPLE_UNASSALPHA && image.UaToAa != nullptr) {
      for (size_t a = 0; a < 256; ++a)
        for (size_t v = 0; v < 256; ++v) image.UaToAa[(a << 8) + v] = static_cast<uint8_t>(v);
    }
    std::unique_ptr<uint32_t, FreeDeleter> raster(
        static_cast<uint32_t*>(std::calloc(static_cast<size_t>(raster_bytes), 1)));
    if (!raster) return false;
    // Asking for the file's own orientation gives the stored pixels, rows
    // in stored order (for top-left files the same as reading bottom row
    // first and reversing the rows afterwards); the orientation is applied
    // after decoding, by the kit's one rule. A strip
    // or tile that cannot be read or decoded (truncated, corrupt) stops the
    // read and fails the picture rather than leaving a hole in it.
    image.req_orientation = static_cast<uint16_t>(stored_orientation_);
    if (TIFFRGBAImageGet(&image, raster.get(), width_, height_) != 1 || lost_data_ > 0) {
      return Refuse(StatusCode::kCorrupt,
                    lost_data_ > 0 ? "truncated TIFF: the data end early" : "damaged TIFF data");
    }
    for (uint32_t r = 0; r < height_; ++r) {
      const uint32_t* in = raster.get() + static_cast<size_t>(r) * width_;
      uint8_t* out = target_->row(static_cast<int32_t>(r));
      for (uint32_t x = 0; x < width_; ++x) {
        const uint32_t pixel = in[x];
        if (alpha != 0) *out++ = static_cast<uint8_t>(TIFFGetA(pixel));
        out[0] = static_cast<uint8_t>(TIFFGetR(pixel));
        out[1] = static_cast<uint8_t>(TIFFGetG(pixel));
        out[2] = static_cast<uint8_t>(TIFFGetB(pixel));
        out += 3;
      }
    }
    if (alpha == EXTRASAMPLE_ASSOCALPHA) DivideAlphaOut();
    return true;
  }

  // The target's A, R, G, B pixels, their colours multiplied by alpha,
  // divided again: round(c * 255 / a), at most 255; 0 where alpha is 0.
  void DivideAlphaOut() {
    for (int32_t y = 0; y < target_->height(); ++y) {
      uint8_t* p = target_->row(y);
      for (int32_t x = 0; x < target_->width(); ++x, p += 4) {
        const uint32_t a = p[0];
        for (int k = 1; k < 4; ++k)
          p[k] =
              a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (p[k] * 255u + a / 2) / a));
      }
    }
  }

  static bool IsFax(uint16_t compression) {
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
  }

  // The bytes the strips or tiles claim, each counted only as far as the
  // file reaches.
  uint64_t StoredBytes() {
    const uint64_t file_size = TIFFGetSizeProc(tif_)(TIFFClientdata(tif_));
    const uint32_t chunks =
        TIFFIsTiled(tif_) != 0 ? TIFFNumberOfTiles(tif_) : TIFFNumberOfStrips(tif_);
    uint64_t total = 0;
    for (uint32_t i = 0; i < chunks; ++i) {
      const uint64_t offset = TIFFGetStrileOffset(tif_, i);
      const uint64_t count = TIFFGetStrileByteCount(tif_, i);
      if (offset < file_size) total += std::min(count, file_size - offset);
    }
    return total;
  }

  // Every strip or tile lies inside the file and is as long as the pixels
  // it holds need. (For a single short strip libtiff replaces the stored
  // length by the expected one, so the file size is checked too.)
  bool HoldsAllPixels() {
    const uint64_t file_size = TIFFGetSizeProc(tif_)(TIFFClientdata(tif_));
    const bool tiled = TIFFIsTiled(tif_) != 0;
    const uint32_t chunks = tiled ? TIFFNumberOfTiles(tif_) : TIFFNumberOfStrips(tif_);
    uint32_t rows_per_strip = height_;
    TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    rows_per_strip = std::clamp<uint32_t>(rows_per_strip, 1, height_);
    const uint32_t strips_per_plane = (height_ - 1) / rows_per_strip + 1;
    for (uint32_t i = 0; i < chunks; ++i) {
      uint64_t needed = 0;
      if (tiled) {
        needed = TIFFTileSize64(tif_);
      } else {
        const uint32_t first_row = (i % strips_per_plane) * rows_per_strip;
        needed = TIFFVStripSize64(tif_, std::min(rows_per_strip, height_ - first_row));
      }
      const uint64_t offset = TIFFGetStrileOffset(tif_, i);
      const uint64_t count = TIFFGetStrileByteCount(tif_, i);
      if (count < needed || offset > file_size || count > file_size - offset) return false;
    }
    return true;
  }

  TIFF* tif_ = nullptr;
  KitImage* target_ = nullptr;
  std::string path_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  int stored_orientation_ = ORIENTATION_TOPLEFT;  // the orientation tag, read as stored
  int lost_data_ = 0;                             // warnings of lost data since the file was opened
};

}  // namespace

// libtiff's byte order mark and version: classic (42) or big (43) TIFF.
bool SniffTiff(const FileHead& head) {
  const std::vector<uint8_t>& b = head.bytes;
  if (b.size() < 4) return false;
  if (b[0] == 'I' && b[1] == 'I') return (b[2] == 42 || b[2] == 43) && b[3] == 0;
  if (b[0] == 'M' && b[1] == 'M') return b[2] == 0 && (b[3] == 42 || b[3] == 43);
  return false;
}

std::unique_ptr<Reader> MakeTiffReader() { return std::make_unique<TiffReader>(); }

}  // namespace tamberlo::kit
