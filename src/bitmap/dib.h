// The bitmap object: an owned packed device-independent bitmap (40-byte
// information header, colour table, bottom-up rows padded to 4 bytes) or
// nothing. Every public operation empties the last-error text, does its work
// and, on failure, keeps the message there and returns a neutral value; no
// exception leaves the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamberlo {

// The library's own error type; carries one message of at most 254 bytes.
class CDIBException : public std::exception {
 public:
  explicit CDIBException(const char* message);
  const char* what() const noexcept override { return message_; }

 private:
  char message_[255];
};

namespace dibmsg {
inline constexpr const char* kNotCreated = "位图尚未创建，没有可用数据";
inline constexpr const char* kUnsupported = "不被支持的位图数据或无法识别的文件格式";
inline constexpr const char* kBadArgument = "参数无效";
inline constexpr const char* kCannotOpen = "无法打开指定的文件";
inline constexpr const char* kBadDepth = "位深度无效";
inline constexpr const char* kOutOfRange = "像素点坐标越界";
inline constexpr const char* kNoColourTable = "当前位图格式不使用颜色表";
inline constexpr const char* kBadIndex = "颜色索引无效";
inline constexpr const char* kBadColourTable = "颜色表数据格式错误";
inline constexpr const char* kNoMemory = "内存不足，无法创建位图";
// The image (or its BMP file image) would exceed 4 GiB or a 32-bit size.
inline constexpr const char* kTooLarge = "位图尺寸过大，无法处理";
}  // namespace dibmsg

class DIB {
 public:
  DIB();
  virtual ~DIB();
  DIB(const DIB&) = delete;
  DIB& operator=(const DIB&) = delete;

  // Loading. A null path fails with "参数无效"; a null block ("no block at
  // all") fails and keeps the image; an empty block empties the object.
  bool LoadFile(const char* path);
  bool LoadFile(const std::string& path) { return LoadFile(path.c_str()); }
  bool LoadData(const uint8_t* data, size_t length);
  bool LoadData(const std::vector<uint8_t>& block);

  // A complete BMP file image, or an empty block.
  std::vector<uint8_t> GetData();

  int32_t GetWidth();
  int32_t GetHeight();
  int16_t GetBitDepth();

  // fill: a colour value 0x00BBGGRR, or -1 for no fill.
  bool Create(int32_t width, int32_t height, int32_t depth, int32_t fill = -1);

  // Pixels (colour values 0x00BBGGRR).
  virtual uint32_t GetPixel(int32_t x, int32_t y);
  bool SetPixel(int32_t x, int32_t y, uint32_t colour);

  // Called on the source. Omitted width/height mean the source's size; -1
  // means the destination's. A null destination is the source itself.
  // transparent: a colour value, or -1 for none.
  bool CopyRect(int32_t sx, int32_t sy, std::optional<int32_t> width = std::nullopt,
                std::optional<int32_t> height = std::nullopt, DIB* destination = nullptr,
                int32_t dx = 0, int32_t dy = 0, int32_t transparent = -1);

  // New objects owned by the caller; returned even on failure.
  std::unique_ptr<DIB> Mirror(int32_t horizontal, int32_t vertical);
  // Clockwise. A whole multiple of 90 degrees (0, 90, -90, 360, 450, ...;
  // as a float, so 90.0000001 is 90) turns by quarter turns: an exact
  // permutation of the pixels, leaving nothing to fill. Any other angle samples the
  // source by the rotation rule (truncated coordinates) into the bounding
  // box, filling what no source pixel reaches.
  std::unique_ptr<DIB> Rotate(float degrees, int32_t fill);
  // The size Rotate gives an image of width × height: swapped or kept for
  // quarter turns, else the bounding box of the truncated corners (100 × 50
  // by 30 degrees: 111 × 92). {0, 0} for an angle that is not finite.
  static std::pair<int64_t, int64_t> RotatedSize(int64_t width, int64_t height, float degrees);

  const std::string& LastError() const { return last_error_; }

  // Internal operations: they throw CDIBException.
  int32_t GetPixelIndex(int32_t x, int32_t y);
  void SetPixelIndex(int32_t x, int32_t y, int32_t index);
  void SetColourTable(const uint8_t* table, size_t length);

  // Direct access for the core's fast paths. Null / 0 while empty.
  bool Empty() const { return !block_; }
  const uint8_t* Block() const { return block_.get(); }
  size_t BlockSize() const { return block_size_; }

  // CopyRect (called on the source), Mirror, Rotate (on the source) and the
  // fill of Create normally take direct row and pixel paths wherever their
  // result is byte-identical to the per-pixel rule. Off: always the rule
  // (one validated GetPixel / SetPixel per pixel). For tests and benchmarks.
  void SetFastPaths(bool enabled) { fast_paths_ = enabled; }
  bool FastPaths() const { return fast_paths_; }

 private:
  struct Impl;
  friend struct Impl;
  struct FreeBlock {
    void operator()(uint8_t* p) const noexcept;
  };

  std::unique_ptr<uint8_t[], FreeBlock> block_;  // header, colour table, pixel area
  size_t block_size_ = 0;
  bool fast_paths_ = true;
  std::string last_error_;
  std::unique_ptr<Impl> impl_;  // nearest-entry tables
};

}  // namespace tamberlo
