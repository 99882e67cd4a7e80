// Test helpers for the kit's own formats: the grey formula and the
// independent decoders (netpbm, Pillow, ImageMagick) run as programs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "convert/kit_image.h"
#include "support/file_bytes.h"

namespace tamberlo::kit::owntest {

using test::Bytes;

// Independent check of the grey formula used by depth conversion.
inline uint8_t Grey(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
}

// Runs a shell command; its standard output, or nothing when it fails.
inline std::optional<Bytes> RunCapture(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  Bytes out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// A picture as an independent decoder saw it.
struct Decoded {
  int width = 0, height = 0;
  Bytes rgb;
};

// Parses raw PNM (P4, P5, P6, maxval 255) as netpbm tools print it.
inline std::optional<Decoded> ParseRawPnm(const Bytes& data) {
  size_t pos = 0;
  auto token = [&]() -> std::string {
    while (pos < data.size()) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (isspace(data[pos])) {
        ++pos;
      } else {
        break;
      }
    }
    std::string t;
    while (pos < data.size() && !isspace(data[pos])) t += static_cast<char>(data[pos++]);
    return t;
  };
  const std::string magic = token();
  if (magic != "P4" && magic != "P5" && magic != "P6") return std::nullopt;
  Decoded d;
  d.width = std::stoi(token());
  d.height = std::stoi(token());
  if (magic != "P4" && token() != "255") return std::nullopt;
  ++pos;  // the single blank after the header
  const size_t w = static_cast<size_t>(d.width), h = static_cast<size_t>(d.height);
  if (magic == "P4") {
    const size_t row_bytes = (w + 7) / 8;
    if (data.size() < pos + row_bytes * h) return std::nullopt;
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        const bool black = data[pos + y * row_bytes + x / 8] & (0x80 >> (x % 8));
        const uint8_t v = black ? 0 : 255;
        d.rgb.insert(d.rgb.end(), {v, v, v});
      }
    }
    return d;
  }
  const size_t channels = magic == "P6" ? 3 : 1;
  if (data.size() < pos + w * h * channels) return std::nullopt;
  for (size_t i = 0; i < w * h; ++i) {
    for (size_t c = 0; c < 3; ++c)
      d.rgb.push_back(data[pos + i * channels + (channels == 3 ? c : 0)]);
  }
  return d;
}

// Pillow: prints "width height\n" and the picture as RGB bytes.
inline std::optional<Decoded> DecodeWithPillow(const std::string& path) {
  const auto out = RunCapture(
      "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
      "im.load(); sys.stdout.buffer.write(b\"%d %d\\n\" % im.size + "
      "im.convert(\"RGB\").tobytes())' '" +
      path + "'");
  if (!out) return std::nullopt;
  Decoded d;
  size_t pos = 0;
  if (std::sscanf(reinterpret_cast<const char*>(out->data()), "%d %d", &d.width, &d.height) != 2)
    return std::nullopt;
  while (pos < out->size() && (*out)[pos] != '\n') ++pos;
  d.rgb.assign(out->begin() + static_cast<std::ptrdiff_t>(pos + 1), out->end());
  return d;
}

// A netpbm or ImageMagick command that prints raw PNM on its standard output;
// "{}" in it stands for the file.
inline std::optional<Decoded> DecodeWithPnmTool(std::string command, const std::string& path) {
  command.replace(command.find("{}"), 2, "'" + path + "'");
  const auto out = RunCapture(command);
  if (!out) return std::nullopt;
  return ParseRawPnm(*out);
}

// One independent decoder: the program it needs and how to run it.
struct Decoder {
  std::string name;
  std::string program;  // skipped when missing
  std::string command;  // "{}" for the file; empty: Pillow
};

inline void PrintTo(const Decoder& decoder, std::ostream* os) { *os << decoder.name; }

inline std::optional<Decoded> DecodeWith(const Decoder& decoder, const std::string& path) {
  if (decoder.command.empty()) return DecodeWithPillow(path);
  return DecodeWithPnmTool(decoder.command, path);
}

inline bool PillowAvailable() {
  static const bool available = RunCapture("/usr/bin/python3 -c 'import PIL'").has_value();
  return available;
}

inline bool Available(const Decoder& decoder) {
  if (access(decoder.program.c_str(), X_OK) != 0) return false;
  return !decoder.command.empty() || PillowAvailable();
}

inline const Decoder kPillow{"Pillow", "/usr/bin/python3", ""};
inline const Decoder kImageMagick{"ImageMagick", "/usr/bin/convert",
                                  "/usr/bin/convert {} -depth 8 ppm:-"};

}  // namespace tamberlo::kit::owntest
