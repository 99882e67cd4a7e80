// Larger stdio buffers for the codecs' files: the libraries read and write
// in pieces of a few kilobytes, and with the default buffer every piece
// becomes a system call of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>

namespace tamberlo::kit {

class StdioBuffer {
 public:
  explicit StdioBuffer(size_t size) : size_(size) {}
  StdioBuffer(const StdioBuffer&) = delete;
  StdioBuffer& operator=(const StdioBuffer&) = delete;

  // Gives a file just opened this buffer (kept without one when memory runs
  // out). The file must be closed before the buffer goes.
  void Attach(std::FILE* file) {
    if (file == nullptr) return;
    if (bytes_ == nullptr) bytes_.reset(new (std::nothrow) char[size_]);
    if (bytes_ != nullptr) std::setvbuf(file, bytes_.get(), _IOFBF, size_);
  }

 private:
  size_t size_;
  std::unique_ptr<char[]> bytes_;
};

// Sizes: readers take a source of many megabytes once; writers run once per
// slice, so their buffer stays below the size the heap maps on its own.
inline constexpr size_t kReadBufferBytes = size_t{256} << 10;
inline constexpr size_t kWriteBufferBytes = size_t{64} << 10;

}  // namespace tamberlo::kit
