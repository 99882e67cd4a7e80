// Test helpers for the library-backed codecs (JPEG, PNG, TIFF): the pattern
// pictures the fixture scripts in tests/data/convert draw, the standard error
// stream caught, and Pillow run as an independent decoder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/kit_image.h"
#include "convert/reader.h"
#include "support/file_bytes.h"
#include "support/pixel_patterns.h"
#include "support/scratch_dir.h"

namespace tamberlo::kit::codectest {

// The shared helpers these tests use by their plain names.
using test::Bytes;
using test::ReadBytes;
using test::SameImage;
using test::ScratchDir;
using test::WriteBytes;

inline std::string Fixture(const std::string& name) {
  return std::string(TAMBERLO_TEST_DATA) + "/convert/" + name;
}

// The patterns of the fixture scripts.
struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline Rgb PatternRgb(int x, int y) {
  return {static_cast<uint8_t>((x * 29 + y * 7) & 255),
          static_cast<uint8_t>((x * 3 + y * 41) & 255),
          static_cast<uint8_t>((x * x + y * 13) & 255)};
}
inline uint8_t PatternGrey(int x, int y) { return static_cast<uint8_t>((x * 17 + y * 5) & 255); }
inline uint8_t PatternAlpha(int x, int y) {
  return static_cast<uint8_t>((x * 11 + y * 23 + 40) & 255);
}
inline Rgb PatternPaletteEntry(int i) {
  return {static_cast<uint8_t>(i * 7 & 255), static_cast<uint8_t>(255 - i),
          static_cast<uint8_t>(i * i & 255)};
}
inline int PatternIndex(int x, int y, int palette_size) { return (x + 3 * y) % palette_size; }
// Smooth pictures for lossy coding, on a w x h image.
inline Rgb SmoothRgb(int x, int y, int w, int h) {
  return {static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)),
          static_cast<uint8_t>((x + y) * 255 / (w + h - 2))};
}
inline uint8_t SmoothGrey(int x, int y, int w, int h) {
  return static_cast<uint8_t>((x * 255 / (w - 1) + y * 255 / (h - 1)) / 2);
}

inline Rgb PixelRgb(const KitImage& image, int x, int y) {
  const uint8_t* p = image.row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

template <typename Fn>
KitImage MakeRgbImage(int w, int h, Fn fn) {
  KitImage image;
  EXPECT_TRUE(image.Allocate(w, h, 24, 0));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = fn(x, y);
      uint8_t* p = image.row(y) + 3 * x;
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  }
  return image;
}

template <typename Fn>
KitImage MakeGreyImage(int w, int h, Fn fn) {
  KitImage image;
  EXPECT_TRUE(image.Allocate(w, h, 8, 0));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.row(y)[x] = fn(x, y);
  }
  return image;
}

// Runs one reader's open and decode steps; "open" / "decode" / "ok", and
// the failing step's status in *failure.
inline std::string ReadWith(Reader& reader, const std::string& path, KitImage& image,
                            Status* failure = nullptr) {
  Status status = reader.Open(path, &image);
  const char* step = "open";
  if (status.ok()) {
    status = reader.Decode();
    step = status.ok() ? "ok" : "decode";
  }
  if (failure != nullptr) *failure = status;
  return step;
}

// Everything written to the standard error stream while it lives.
class StderrCapture {
 public:
  explicit StderrCapture(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 2);
      close(fd);
    }
  }
  ~StderrCapture() { Finish(); }
  std::string Finish() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
    }
    const Bytes text = ReadBytes(path_);
    return std::string(text.begin(), text.end());
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// ---------------------------------------------------------------------------
// Pillow as an independent decoder.

inline const char* kPython = "/usr/bin/python3";

inline bool HavePillow() {
  static const bool have =
      access(kPython, X_OK) == 0 &&
      std::system((std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0;
  return have;
}

inline std::string RunCapture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

struct PillowImage {
  std::string mode;  // the file's own mode, before conversion
  int width = 0, height = 0;
  std::string facts;  // the script's further output, one "key=value" per line
  Bytes pixels;       // in the requested mode
};

// Decodes path with Pillow, converts to mode ("RGB", "L", "RGBA", or "" for
// the file's own mode) and returns the pixels; `extra` is Python run with
// `im` bound, printing "key=value" lines into facts.
inline std::optional<PillowImage> PillowDecode(const std::string& path, const std::string& mode,
                                               const std::string& extra = "") {
  const std::string raw = path + ".pillow.raw";
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "im.load()\n"
      "print(im.mode, im.size[0], im.size[1])\n" +
      extra +
      "\nout = im.convert(sys.argv[2]) if sys.argv[2] and sys.argv[2] != im.mode else im\n"
      "open(sys.argv[3], 'wb').write(out.tobytes())\n";
  const std::string script_path = path + ".pillow.py";
  WriteBytes(script_path, Bytes(script.begin(), script.end()));
  const std::string output = RunCapture(std::string(kPython) + " '" + script_path + "' '" + path +
                                        "' '" + mode + "' '" + raw + "' 2>/dev/null");
  std::istringstream lines(output);
  PillowImage image;
  if (!(lines >> image.mode >> image.width >> image.height)) return std::nullopt;
  std::string rest((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
  image.facts = rest;
  image.pixels = ReadBytes(raw);
  std::remove(raw.c_str());
  std::remove(script_path.c_str());
  return image;
}

// The value printed as "key=value" by the extra script, or "".
inline std::string Fact(const PillowImage& image, const std::string& key) {
  std::istringstream lines(image.facts);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

}  // namespace tamberlo::kit::codectest
