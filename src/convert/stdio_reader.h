// What the readers that parse their format themselves through stdio share:
// opening the file behind a large read buffer, and the decode, reset and
// failure steps around the picture's own DecodeImage.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "convert/reader.h"
#include "convert/stdio_buffer.h"

namespace tamberlo::kit {

class StdioReader : public Reader {
 public:
  ~StdioReader() override { Close(); }

  bool DoDecode() override {
    const bool ok = file_ != nullptr && target_ != nullptr && DecodeImage();
    if (!ok && target_ != nullptr) target_->Clear();
    Reset();
    return ok;
  }

  void Reset() override { Close(); }

 protected:
  // The first step of Open: forgets any earlier file and opens path. The
  // header check follows; it ends with Accept(target), or Fail().
  bool OpenFile(const std::string& path, KitImage* target) {
    Reset();
    if (target == nullptr) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    buffer_.Attach(file_);
    return true;
  }
  bool Accept(KitImage* target) {
    target_ = target;
    return true;
  }
  bool Fail() {
    Reset();
    return false;
  }
  // Fail() with the cause recorded (DecodeImage returns Refuse(...) instead).
  bool Fail(StatusCode code, std::string why) {
    Refuse(code, std::move(why));
    return Fail();
  }

  // Fills target_ from the file, positioned after the header.
  virtual bool DecodeImage() = 0;

  std::FILE* file() const { return file_; }
  KitImage* target() const { return target_; }

 private:
  void Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    target_ = nullptr;
  }

  StdioBuffer buffer_{kReadBufferBytes};  // file_ is closed before it goes
  std::FILE* file_ = nullptr;
  KitImage* target_ = nullptr;
};

}  // namespace tamberlo::kit
