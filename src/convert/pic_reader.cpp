// Softimage PIC input: a 104-byte big-endian header, a chain of channel
// packets (each naming some of red, green, blue and alpha and how they are
// stored), then the rows top to bottom, each holding every packet's part in
// chain order. A packet's part is uncompressed, pure run-length (count 1-255,
// then the pixel) or mixed run-length (n below 128: n + 1 literal pixels;
// 128: a 16-bit count, then the pixel; above 128: n - 127 repeats, then the
// pixel). Runs do not cross rows. 24-bit RGB, or 32-bit A, R, G, B when a
// packet carries alpha. Only 8-bit channels are read.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/own_formats.h"
#include "convert/stdio_reader.h"

namespace tamberlo::kit {

namespace {

constexpr size_t kHeaderSize = 104;
constexpr uint32_t kMagic = 0x5380F634;
constexpr int kMaxPackets = 8;

enum Storage : uint8_t { kUncompressed = 0, kPureRun = 1, kMixedRun = 2 };

struct Packet {
  Storage storage = kUncompressed;
  int count = 0;     // channels in the packet
  int slot[4] = {};  // their positions in a kit pixel
};

class PicReader final : public StdioReader {
 public:
  bool DoOpen(const std::string& path, KitImage* target) override {
    if (!OpenFile(path, target)) return false;
    uint8_t h[kHeaderSize];
    const size_t got = std::fread(h, 1, sizeof h, file());
    if (got < 4 || own::GetBe32(h) != kMagic) return Fail();
    if (got != sizeof h) {
      return Fail(StatusCode::kCorrupt, "truncated PIC: the file ends inside its header");
    }
    if (std::memcmp(h + 88, "PICT", 4) != 0) {
      return Fail(StatusCode::kCorrupt, "damaged PIC header: no PICT identifier");
    }
    width_ = static_cast<int32_t>(own::GetBe16(h + 92));
    height_ = static_cast<int32_t>(own::GetBe16(h + 94));
    if (width_ < 1 || height_ < 1) {
      return Fail(StatusCode::kCorrupt, "damaged PIC header: " + std::to_string(width_) + " x " +
                                            std::to_string(height_) + " pixels");
    }
    if (!ReadPackets()) return Fail();
    return Accept(target);
  }

  void Reset() override {
    StdioReader::Reset();
    packets_.clear();
    alpha_ = false;
  }

 private:
  bool ReadPackets() {
    bool chained = true;
    while (chained) {
      uint8_t p[4];
      if (packets_.size() == kMaxPackets) {
        return Refuse(StatusCode::kCorrupt, "damaged PIC header: more than 8 channel packets");
      }
      if (std::fread(p, 1, 4, file()) != 4) {
        return Refuse(StatusCode::kCorrupt, "truncated PIC: the file ends inside its packets");
      }
      if (p[1] != 8) {
        return Refuse(StatusCode::kUnsupported,
                      "PIC with " + std::to_string(p[1]) + "-bit channels is not supported");
      }
      if (p[2] > kMixedRun) {
        return Refuse(StatusCode::kCorrupt,
                      "damaged PIC header: packet storage " + std::to_string(p[2]));
      }
      if ((p[3] & 0xF0) == 0) {
        return Refuse(StatusCode::kCorrupt, "damaged PIC header: a packet of no channels");
      }
      chained = p[0] != 0;
      Packet packet;
      packet.storage = static_cast<Storage>(p[2]);
      // Red, green, blue, alpha: the mask's bits from the top.
      for (int bit = 0; bit < 4; ++bit) {
        if ((p[3] & (0x80 >> bit)) == 0) continue;
        packet.slot[packet.count++] = bit;  // shifted past alpha below when it has one
        if (bit == 3) alpha_ = true;
      }
      packets_.push_back(packet);
    }
    for (Packet& packet : packets_) {
      for (int i = 0; i < packet.count; ++i) {
        const int bit = packet.slot[i];
        packet.slot[i] = !alpha_ ? bit : bit == 3 ? 0 : bit + 1;
      }
    }
    return true;
  }

  // The fewest bytes any row can take, at the densest storage of each packet.
  uint64_t LeastRowBytes() const {
    const uint64_t w = uint64_t(width_);
    uint64_t least = 0;
    for (const Packet& p : packets_) {
      const uint64_t n = uint64_t(p.count);
      least += p.storage == kUncompressed ? w * n
               : p.storage == kPureRun    ? (w + 254) / 255 * (1 + n)
                                          : (w + 65534) / 65535 * (3 + n);
    }
    return least;
  }

  bool DecodeImage() override {
    const int64_t size = own::FileSize(file());
    const long at = std::ftell(file());
    if (size < 0 || at < 0 || uint64_t(size - at) < LeastRowBytes() * uint64_t(height_)) {
      return Refuse(StatusCode::kCorrupt,
                    "truncated PIC: " + std::to_string(size - at) + " bytes of data cannot hold " +
                        std::to_string(width_) + " x " + std::to_string(height_) + " pixels");
    }
    if (!target()->Allocate(width_, height_, alpha_ ? 32 : 24, 0)) {
      return Refuse(PictureTooLarge(uint64_t(width_), uint64_t(height_), alpha_ ? 4 : 3));
    }
    if (alpha_) {  // alpha not carried by any pixel stays opaque
      for (int32_t y = 0; y < height_; ++y) {
        uint8_t* d = target()->row(y);
        for (int32_t x = 0; x < width_; ++x) d[4 * size_t(x)] = 255;
      }
    }
    for (int32_t y = 0; y < height_; ++y) {
      for (const Packet& packet : packets_) {
        if (!ReadPart(packet, target()->row(y))) {
          if (std::feof(file()))
            return Refuse(StatusCode::kCorrupt, "truncated PIC: the file ends early");
          return Refuse(StatusCode::kCorrupt,
                        "damaged PIC: a run of a wrong length in row " + std::to_string(y));
        }
      }
    }
    return true;
  }

  bool Byte(uint8_t& b) {
    const int c = std::getc(file());
    b = static_cast<uint8_t>(c);
    return c != EOF;
  }

  bool Pixel(const Packet& p, uint8_t* value) {
    for (int i = 0; i < p.count; ++i) {
      if (!Byte(value[i])) return false;
    }
    return true;
  }

  void Put(const Packet& p, uint8_t* row, size_t x, const uint8_t* value) {
    uint8_t* d = row + x * size_t(target()->bpp() / 8);
    for (int i = 0; i < p.count; ++i) d[p.slot[i]] = value[i];
  }

  // One packet's part of a row.
  bool ReadPart(const Packet& p, uint8_t* row) {
    const size_t width = size_t(width_);
    uint8_t value[4];
    size_t x = 0;
    while (x < width) {
      size_t run = 1;
      bool literal = p.storage == kUncompressed;
      if (p.storage == kPureRun) {
        uint8_t n;
        if (!Byte(n) || n == 0) return false;
        run = n;
      } else if (p.storage == kMixedRun) {
        uint8_t n;
        if (!Byte(n)) return false;
        if (n < 128) {
          run = size_t{n} + 1;
          literal = true;
        } else if (n == 128) {
          uint8_t hi, lo;
          if (!Byte(hi) || !Byte(lo)) return false;
          run = size_t{hi} << 8 | lo;
        } else {
          run = size_t{n} - 127;
        }
      }
      if (run == 0 || run > width - x) return false;
      if (literal) {
        for (size_t i = 0; i < run; ++i, ++x) {
          if (!Pixel(p, value)) return false;
          Put(p, row, x, value);
        }
      } else {
        if (!Pixel(p, value)) return false;
        for (size_t i = 0; i < run; ++i, ++x) Put(p, row, x, value);
      }
    }
    return true;
  }

  int32_t width_ = 0, height_ = 0;
  std::vector<Packet> packets_;
  bool alpha_ = false;
};

}  // namespace

bool SniffPic(const FileHead& head) {
  return head.bytes.size() >= 4 && own::GetBe32(head.bytes.data()) == kMagic;
}

std::unique_ptr<Reader> MakePicReader() { return std::make_unique<PicReader>(); }

}  // namespace tamberlo::kit
