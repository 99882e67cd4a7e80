// Helpers of the pack tests: slice files made with the kit, a scratch
// folder, and the independent tools (poppler, Python's zipfile, epubcheck)
// run with their output captured.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "intake/temp_dir.h"
#include "pack/pack.h"

namespace {

namespace kit = tamberlo::kit;
namespace pk = tamberlo::pack;

// A picture with gradients, noise and edges, so that every coder has work.
inline kit::KitImage Picture(int32_t width, int32_t height, int bpp = 24, uint32_t seed = 1) {
  kit::KitImage image;
  image.Allocate(width, height, bpp, 0);
  uint32_t state = seed * 2654435761u + 7u;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = image.row(y);
    for (int32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const uint8_t noise = static_cast<uint8_t>((state >> 24) & 15);
      const uint8_t v[4] = {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3 + noise),
                            static_cast<uint8_t>((x / 9 + y / 11) % 2 ? 200 : 40 + noise),
                            static_cast<uint8_t>(x + y * 5)};
      if (bpp == 32) {
        *p++ = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));  // alpha
        for (int c = 0; c < 3; ++c) *p++ = v[c];
      } else {
        for (int c = 0; c < 3; ++c) *p++ = v[c];
      }
    }
  }
  return image;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A slice of the given size and format written into folder as name.
inline pk::PackPage Slice(const std::string& folder, const std::string& name, int32_t width,
                          int32_t height, kit::Format format, int bpp = 24, uint32_t seed = 1) {
  pk::PackPage page{folder + "/" + name, width, height, format};
  kit::WriteSettings settings;
  settings.quality = 90;
  kit::WriteImage(format, Picture(width, height, bpp, seed), page.path.c_str(), settings);
  return page;
}

inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; its standard output, and its exit status in *status.
inline std::string RunTool(const std::string& command, int* status = nullptr) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int code = pclose(pipe);
  if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
}

inline bool Have(const char* tool) { return access(tool, X_OK) == 0; }

inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr const char* kPdfInfo = "/usr/bin/pdfinfo";
inline constexpr const char* kPdfImages = "/usr/bin/pdfimages";
inline constexpr const char* kPdfToPpm = "/usr/bin/pdftoppm";
// The epubcheck package's program is its jar, which runs through binfmt_misc
// where that is set up; java runs it anywhere.
inline constexpr const char* kJava = "/usr/bin/java";
inline constexpr const char* kEpubCheckJar = "/usr/share/java/epubcheck.jar";

// "Page    3 size: 810 x 750 pts" lines of pdfinfo, as {width, height}.
inline std::vector<std::pair<double, double>> PageSizes(const std::string& pdf) {
  std::vector<std::pair<double, double>> sizes;
  std::istringstream in(RunTool(std::string(kPdfInfo) + " -f 1 -l 100000 " + Quoted(pdf)));
  for (std::string line; std::getline(in, line);) {
    double w = 0, h = 0;
    int page = 0;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf pts", &page, &w, &h) == 3)
      sizes.emplace_back(w, h);
  }
  return sizes;
}

}  // namespace
