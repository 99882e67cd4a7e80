// TIFF pictures of 16-bit grey or RGB samples: every layout (strips or
// tiles, samples together or one plane each, extra samples) read through
// one loop over libtiff's decoded rows or tiles, each sample brought to 8
// bits with rounding (Scale16To8, the PNG reader's rule). Alpha is decided
// as libtiff's RGBA interface decides it for the 8-bit pictures, so that 8-
// and 16-bit versions of one picture read alike.
#include "convert/tiff_wide_samples.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "convert/reader.h"
#include "convert/sample_scale.h"

namespace tamberlo::kit::tiffio {

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// The first extra sample is alpha when marked as alpha of either kind. An
// unmarked one counts as associated alpha beside more than three samples,
// and so does a fourth RGB sample no tag declares: the RGBA interface's
// rule, which the 8-bit pictures are read by.
uint16_t AlphaOf(uint16_t samples, uint16_t colours, uint16_t photometric, uint16_t extra_count,
                 const uint16_t* extra) {
  if (samples <= colours) return 0;
  if (extra_count == 0 || extra == nullptr) {
    return photometric == PHOTOMETRIC_RGB && samples == 4 ? EXTRASAMPLE_ASSOCALPHA : 0;
  }
  if (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA) return extra[0];
  return extra[0] == EXTRASAMPLE_UNSPECIFIED && samples > 3 ? EXTRASAMPLE_ASSOCALPHA : 0;
}

class WideReader {
 public:
  WideReader(TIFF* tif, const WideLayout& layout, uint32_t width, uint32_t height, KitImage& target,
             const int& lost_data)
      : tif_(tif),
        l_(layout),
        width_(width),
        height_(height),
        target_(target),
        lost_data_(lost_data) {}

  Status Read() {
    const bool alpha = l_.alpha != 0;
    if (!target_.Allocate(static_cast<int32_t>(width_), static_cast<int32_t>(height_),
                          alpha ? 32 : 24, 0)) {
      return PictureTooLarge(width_, height_, alpha ? 4 : 3);
    }
    // A chunk is what libtiff decodes at once: a tile, or one row of a
    // strip (libtiff keeps the strip's decoder between rows). Its samples:
    // all of each pixel, or those of one plane.
    uint32_t chunk_w = width_, chunk_h = 1;
    if (l_.tiled &&
        (TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &chunk_w) != 1 ||
         TIFFGetField(tif_, TIFFTAG_TILELENGTH, &chunk_h) != 1 || chunk_w == 0 || chunk_h == 0)) {
      return Damaged();
    }
    const uint16_t stride = l_.separate ? 1 : l_.samples;
    const int64_t chunk_bytes = l_.tiled ? TIFFTileSize64(tif_) : TIFFScanlineSize64(tif_);
    if (chunk_bytes <= 0 ||
        static_cast<uint64_t>(chunk_bytes) < uint64_t{chunk_w} * chunk_h * stride * 2) {
      return Damaged();
    }
    std::unique_ptr<uint16_t, FreeDeleter> chunk(
        static_cast<uint16_t*>(std::malloc(static_cast<size_t>(chunk_bytes))));
    if (!chunk) return PictureTooLarge(chunk_w, chunk_h, stride * 2);
    // Only the planes of kept samples are read, each in one pass.
    const uint16_t planes = l_.separate ? Kept() : 1;
    for (uint16_t plane = 0; plane < planes; ++plane) {
      for (uint32_t top = 0; top < height_; top += chunk_h) {
        for (uint32_t left = 0; left < width_; left += chunk_w) {
          if (!Decode(chunk.get(), chunk_bytes, left, top, plane) || lost_data_ > 0)
            return Damaged();
          const uint32_t rows = std::min(chunk_h, height_ - top);
          const uint32_t count = std::min(chunk_w, width_ - left);
          for (uint32_t r = 0; r < rows; ++r) {
            const uint16_t* in = chunk.get() + size_t{r} * chunk_w * stride;
            uint8_t* out = target_.row(static_cast<int32_t>(top + r));
            if (l_.separate) {
              Put(plane, in, 1, out, left, count);
            } else {
              for (uint16_t s = 0; s < Kept(); ++s) Put(s, in + s, stride, out, left, count);
            }
          }
        }
      }
    }
    return Status::Ok();
  }

 private:
  // The stored samples the picture keeps: the colours and the alpha.
  uint16_t Kept() const { return static_cast<uint16_t>(l_.colours + (l_.alpha != 0 ? 1 : 0)); }

  bool Decode(uint16_t* chunk, int64_t bytes, uint32_t left, uint32_t top, uint16_t plane) {
    if (!l_.tiled) return TIFFReadScanline(tif_, chunk, top, plane) == 1;
    const uint32_t tile = TIFFComputeTile(tif_, left, top, 0, plane);
    return TIFFReadEncodedTile(tif_, tile, chunk, static_cast<tmsize_t>(bytes)) == bytes;
  }

  // Sample s of `count` pixels (`stride` samples apart) into the row `out`
  // from column `left`: A, R, G, B with alpha, else R, G, B.
  void Put(uint16_t s, const uint16_t* in, uint16_t stride, uint8_t* out, uint32_t left,
           uint32_t count) const {
    const size_t step = l_.alpha != 0 ? 4 : 3;
    const size_t first = l_.alpha != 0 ? 1 : 0;
    uint8_t* d = out + left * step;
    if (s == l_.colours) {  // alpha
      for (uint32_t x = 0; x < count; ++x, in += stride, d += step) *d = Scale16To8(*in);
    } else if (l_.colours == 3) {
      for (uint32_t x = 0; x < count; ++x, in += stride, d += step) d[first + s] = Scale16To8(*in);
    } else {
      for (uint32_t x = 0; x < count; ++x, in += stride, d += step) {
        const uint8_t v = Scale16To8(l_.white_is_zero ? static_cast<uint16_t>(65535 - *in) : *in);
        d[first] = d[first + 1] = d[first + 2] = v;
      }
    }
  }

  Status Damaged() const {
    return Status(StatusCode::kCorrupt,
                  lost_data_ > 0 ? "truncated TIFF: the data end early" : "damaged TIFF data");
  }

  TIFF* tif_;
  const WideLayout& l_;
  uint32_t width_, height_;
  KitImage& target_;
  const int& lost_data_;
};

}  // namespace

std::optional<WideLayout> WideLayoutOf(TIFF* tif) {
  uint16_t bits = 0, samples = 1, format = SAMPLEFORMAT_UINT, photometric = 0;
  uint16_t planar = PLANARCONFIG_CONTIG, extra_count = 0;
  uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
  if (bits != 16 || format != SAMPLEFORMAT_UINT) return std::nullopt;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 1) return std::nullopt;
  WideLayout l;
  if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
    l.colours = 1;
  } else if (photometric == PHOTOMETRIC_RGB) {
    l.colours = 3;
  } else {
    return std::nullopt;
  }
  if (samples < l.colours) return std::nullopt;
  l.samples = samples;
  l.alpha = AlphaOf(samples, l.colours, photometric, extra_count, extra);
  l.white_is_zero = photometric == PHOTOMETRIC_MINISWHITE;
  l.separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
  l.tiled = TIFFIsTiled(tif) != 0;
  return l;
}

Status ReadWideSamples(TIFF* tif, const WideLayout& layout, uint32_t width, uint32_t height,
                       KitImage& target, const int& lost_data) {
  return WideReader(tif, layout, width, height, target, lost_data).Read();
}

}  // namespace tamberlo::kit::tiffio
