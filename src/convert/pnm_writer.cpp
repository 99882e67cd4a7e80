// PPM, PGM and PBM output, raw (P5, P6) and plain (P1, P2, P3).
#include <string>

#include "convert/format_table.h"
#include "convert/own_formats.h"
#include "convert/writers.h"

namespace tamberlo::kit {
namespace {

const char kComment[] = "\n#Created by Quorlanix 1.0\n";

// Decimal texts of 0..255, so the plain writers append digits by table.
struct DecimalTable {
  char text[256][4];
  uint8_t length[256];
  DecimalTable() {
    for (int v = 0; v < 256; ++v) {
      std::string s = std::to_string(v);
      std::memcpy(text[v], s.data(), s.size());
      length[v] = static_cast<uint8_t>(s.size());
    }
  }
};

const DecimalTable& Decimals() {
  static const DecimalTable table;
  return table;
}

inline uint8_t* PutValue(uint8_t* p, uint8_t value, char separator) {
  const DecimalTable& d = Decimals();
  std::memcpy(p, d.text[value], 4);  // only length[value] bytes are kept
  p += d.length[value];
  *p++ = static_cast<uint8_t>(separator);
  return p;
}

// P3: red and green end in a blank, blue in a line feed at every fifth pixel
// of the whole image.
void WritePlainPpm(own::OutputFile& out, const KitImage& image) {
  uint64_t pixel = 0;
  for (int32_t y = 0; y < image.height(); ++y) {
    const uint8_t* s = image.row(y);
    for (int32_t x = 0; x < image.width(); ++x, s += 3) {
      uint8_t* p = out.Reserve(3 * 5);
      uint8_t* q = PutValue(p, s[0], ' ');
      q = PutValue(q, s[1], ' ');
      q = PutValue(q, s[2], ++pixel % 5 == 0 ? '\n' : ' ');
      out.Commit(static_cast<size_t>(q - p));
    }
  }
}

// P2 (grey levels) and P1 ("1" for a level below 128): a line feed after
// every 32nd value of the whole image.
void WritePlainGrey(own::OutputFile& out, const KitImage& image, bool bits) {
  uint64_t count = 0;
  for (int32_t y = 0; y < image.height(); ++y) {
    const uint8_t* s = image.row(y);
    for (int32_t x = 0; x < image.width(); ++x) {
      const char separator = ++count % 32 == 0 ? '\n' : ' ';
      uint8_t* p = out.Reserve(5);
      if (bits) {
        p[0] = s[x] < 128 ? '1' : '0';
        p[1] = static_cast<uint8_t>(separator);
        out.Commit(2);
      } else {
        out.Commit(static_cast<size_t>(PutValue(p, s[x], separator) - p));
      }
    }
  }
}

}  // namespace

Status WritePnm(const std::string& path, const KitImage& image, int kind, bool plain) {
  if (kind != 1 && kind != 8 && kind != 24) return WriteFailed();
  if (image.Empty()) return WriteFailed();
  if (kind == 1) plain = true;  // PBM is always plain

  KitImage scratch;
  const KitImage* source = own::AtDepth(image, kind == 24 ? 24 : 8, scratch);
  if (!source) return WriteFailed();

  own::OutputFile out;
  if (!out.Create(path)) return WriteFailed();

  const char* magic = kind == 1 ? "P1" : kind == 8 ? (plain ? "P2" : "P5") : (plain ? "P3" : "P6");
  std::string header = magic;
  header += kComment;
  header += std::to_string(source->width()) + " " + std::to_string(source->height());
  header += kind == 1 ? "\n" : " 255\n";
  out.Write(header.data(), header.size());

  if (!plain) {
    out.Write(source->pixels(), source->size_bytes());
  } else if (kind == 24) {
    WritePlainPpm(out, *source);
  } else {
    WritePlainGrey(out, *source, kind == 1);
  }
  return Written(out.Finish());
}

Status WritePpmFile(const std::string& path, const KitImage& image, const WriteSettings& s) {
  return WritePnm(path, image, 24, s.raw != 1);
}

Status WritePgmFile(const std::string& path, const KitImage& image, const WriteSettings& s) {
  return WritePnm(path, image, 8, s.raw != 1);
}

Status WritePbmFile(const std::string& path, const KitImage& image, const WriteSettings&) {
  return WritePnm(path, image, 1, true);
}

}  // namespace tamberlo::kit
