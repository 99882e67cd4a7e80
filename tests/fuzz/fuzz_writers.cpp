// Fuzzes the writers: a small kit image of any depth (8-bit grey, 8-bit
// palette, 24-bit RGB, 32-bit ARGB) is built from the input and written in
// one of the ten formats with fuzzed settings. Every write of such an image
// must succeed; the formats the kit can read back (BMP, PNG, TIFF, PCX, JPEG)
// must give back the image's size, and the lossless ones its pixels.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "fuzz_util.h"

namespace {

using namespace tamberlo::kit;

const fuzz::PrivateDir& Dir() {
  static fuzz::PrivateDir dir;
  return dir;
}

const char* Extension(Format f) {
  switch (f) {
    case Format::kJpeg:
      return "jpg";
    case Format::kPng:
      return "png";
    case Format::kBmp:
      return "bmp";
    case Format::kTiff:
      return "tif";
    case Format::kPpm:
      return "ppm";
    case Format::kPgm:
      return "pgm";
    case Format::kPbm:
      return "pbm";
    case Format::kPcx:
      return "pcx";
    case Format::kPic:
      return "pic";
    case Format::kSgi:
      return "sgi";
  }
  return "bin";
}

bool SamePixels(const KitImage& a, const KitImage& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.bpp() != b.bpp()) {
    std::fprintf(stderr, "read back %dx%d at %d bits, expected %dx%d at %d bits\n", a.width(),
                 a.height(), a.bpp(), b.width(), b.height(), b.bpp());
    return false;
  }
  for (size_t i = 0; i < a.size_bytes(); ++i) {
    if (a.pixels()[i] != b.pixels()[i]) {
      std::fprintf(stderr, "read back differs at byte %zu of %zu: %d, expected %d\n", i,
                   a.size_bytes(), a.pixels()[i], b.pixels()[i]);
      return false;
    }
  }
  return true;
}

// The grey image as 24-bit RGB with R = G = B.
bool GreyAsRgb(const KitImage& grey, KitImage& rgb) { return ConvertDepth(grey, rgb, 24); }

long FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TailParams p(data, size);
  const Format format = static_cast<Format>(p.Range(0, 9));
  const int kind = p.Range(0, 3);  // 8 grey, 8 palette, 24, 32
  const int32_t width = p.Bit() ? p.Range(1, 600) : p.Range(1, 40);
  const int32_t height = p.Range(1, 40);
  WriteSettings settings;
  settings.grey = p.Range(-1, 2);
  settings.quality = p.Range(1, 100);
  settings.optimise = p.Range(0, 2);
  settings.smoothing = p.Bit() ? 0 : p.Range(0, 100);
  settings.raw = p.Range(0, 2);

  static const int kBpp[] = {8, 8, 24, 32};
  const int palette_size = kind == 1 ? p.Range(1, 256) : 0;
  KitImage image;
  FUZZ_CHECK(image.Allocate(width, height, kBpp[kind], palette_size));
  for (int i = 0; i < palette_size; ++i) {
    image.palette[i].r = p.Byte();
    image.palette[i].g = p.Byte();
    image.palette[i].b = p.Byte();
  }
  // Pixels: the front of the input, repeated.
  const size_t front = p.Remaining();
  uint8_t* px = image.pixels();
  for (size_t i = 0; i < image.size_bytes(); ++i)
    px[i] = front ? data[i % front] : static_cast<uint8_t>(i * 131u);

  const std::string out = Dir().File(std::string("out.") + Extension(format));
  if (std::getenv("FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "format %s, %dx%d, bpp %d, palette %d, grey %d quality %d raw %d\n",
                 Extension(format), width, height, kBpp[kind], palette_size, settings.grey,
                 settings.quality, settings.raw);
  FUZZ_CHECK(WriteImage(format, image, out.c_str(), settings).ok());
  FUZZ_CHECK(FileSize(out) > 0);

  KitImage rgb, grey;
  FUZZ_CHECK(ConvertDepth(image, rgb, 24));
  FUZZ_CHECK(ConvertDepth(image, grey, 8));

  // PNG and colour TIFF keep a 32-bit picture's alpha and its colours as
  // they are; BMP (and the rest) write the colours alone.
  const KitImage& kept = image.bpp() == 32 ? image : rgb;

  KitImage back;
  switch (format) {
    case Format::kBmp: {
      FUZZ_CHECK(LoadAnyImage(out, back) == kSuccess);
      FUZZ_CHECK(SamePixels(back, rgb));
      break;
    }
    case Format::kPng: {
      FUZZ_CHECK(LoadAnyImage(out, back) == kSuccess);
      FUZZ_CHECK(SamePixels(back, kept));
      break;
    }
    case Format::kTiff: {
      FUZZ_CHECK(LoadAnyImage(out, back) == kSuccess);
      if (settings.grey == 1) {
        KitImage expected;
        FUZZ_CHECK(GreyAsRgb(grey, expected));
        FUZZ_CHECK(SamePixels(back, expected));
      } else {
        FUZZ_CHECK(SamePixels(back, kept));
      }
      break;
    }
    case Format::kPcx: {
      // The reader refuses a single column or row (x min = x max).
      if (width >= 2 && height >= 2) {
        FUZZ_CHECK(LoadAnyImage(out, back) == kSuccess);
        FUZZ_CHECK(SamePixels(back, rgb));
      }
      break;
    }
    case Format::kJpeg: {
      FUZZ_CHECK(LoadAnyImage(out, back) == kSuccess);
      FUZZ_CHECK(back.width() == width && back.height() == height);
      FUZZ_CHECK(back.bpp() == (settings.grey == 1 ? 8 : 24));
      break;
    }
    case Format::kPpm:
    case Format::kPgm: {
      // Raw files: the header's three lines, then the samples exactly.
      if (settings.raw == 1) {
        long samples = static_cast<long>(width) * height * (format == Format::kPpm ? 3 : 1);
        std::string header = std::string(format == Format::kPpm ? "P6" : "P5") +
                             "\n#Created by Quorlanix 1.0\n" + std::to_string(width) + " " +
                             std::to_string(height) + " 255\n";
        FUZZ_CHECK(FileSize(out) == static_cast<long>(header.size()) + samples);
      }
      break;
    }
    default:
      break;
  }
  std::remove(out.c_str());
  return 0;
}
