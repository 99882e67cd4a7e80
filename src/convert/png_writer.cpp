// PNG writer: libpng, Adam7-interlaced, 8 bits per sample, no ancillary
// chunks, the library's default compression level and filters with zlib's
// default strategy. Depth 24 gives an RGB file (colour type 2), 32 an RGB
// file with alpha from the kit's A, R, G, B pixels, 8 a palette file with
// the image's palette.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/format_table.h"
#include "convert/png_shared.h"
#include "convert/stdio_buffer.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

void WriteData(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, file) != length) png_error(png, "write png image error");
}

void FlushData(png_structp png) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fflush(file) != 0) png_error(png, "fulsh file error");
}

// libpng's state lives in the caller's frame; nothing local here is read
// after a jump back.
bool Encode(png_structp png, png_infop info, std::FILE* file, const KitImage& image, int depth,
            std::span<const uint8_t> icc) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, file, WriteData, FlushData);
  // The format allows widths and heights up to 2^31 - 1; libpng's defaults
  // would refuse anything over 1,000,000.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  const int colour_type = depth == 24   ? PNG_COLOR_TYPE_RGB
                          : depth == 32 ? PNG_COLOR_TYPE_RGB_ALPHA
                                        : PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, colour_type, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    for (int i = 0; i < image.palette_size(); ++i) {
      palette[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
    }
    png_set_PLTE(png, info, palette, image.palette_size());
  }
  // The profile as an iCCP chunk of colour files (libpng compresses it);
  // one libpng finds unfit is left out with a warning, not a failure.
  if (depth != 8 && !icc.empty()) {
    png_set_benign_errors(png, 1);
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                 static_cast<png_uint_32>(icc.size()));
  }
  // libpng would pick Z_FILTERED for filtered rows; zlib's default strategy
  // makes photo-like pictures about 2 % smaller and 10 % faster to write
  // (1080 x 22000: 38.1 MB in 5.0 s against 37.5 MB in 4.4 s).
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_write_info(png, info);
  if (colour_type == PNG_COLOR_TYPE_RGB_ALPHA) png_set_swap_alpha(png);  // A,R,G,B in
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int32_t r = 0; r < image.height(); ++r) {
      if (WriteCancelled()) return false;
      png_write_row(png, image.row(r));
    }
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Status WritePng(const std::string& path, const KitImage& image, int depth, int palette_size,
                std::span<const uint8_t> icc) {
  const bool depth_ok =
      depth == 24 || depth == 32 || (depth == 8 && palette_size >= 1 && palette_size <= 256);
  if (!depth_ok || image.Empty()) return WriteFailed();
  const int wanted_palette = depth == 8 ? palette_size : 0;
  StdioBuffer buffer(kWriteBufferBytes);  // outlives the file
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return WriteFailed();
  buffer.Attach(file);

  KitImage converted;
  const KitImage* source = &image;
  bool ok = true;
  if (image.bpp() != depth || image.palette_size() != wanted_palette) {
    ok = ConvertDepth(image, converted, depth);
    source = &converted;
  }
  // Depth conversion only makes RGB and plain grey; anything else it gives
  // does not match the requested form.
  ok = ok && source->bpp() == depth && source->palette_size() == wanted_palette;

  png_structp png = nullptr;
  png_infop info = nullptr;
  if (ok) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngio::JumpBack,
                                  pngio::IgnoreWarning);
    if (png != nullptr) info = png_create_info_struct(png);
    ok = info != nullptr && Encode(png, info, file, *source, depth, icc);
  }
  if (png != nullptr) png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) ok = false;
  return Written(ok);
}

// A 32-bit picture keeps its alpha; anything else is written as RGB.
Status WritePngFile(const std::string& path, const KitImage& image, const WriteSettings& s) {
  return WritePng(path, image, image.bpp() == 32 ? 32 : 24, 0, s.icc);
}

}  // namespace tamberlo::kit
