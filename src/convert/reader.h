// A format reader: an open step that checks the header and remembers the
// target, a decode step that fills the target, and a reset that closes the
// file and forgets path and target. Open and decode return true on success.
#pragma once

#include <memory>
#include <string>

#include "convert/kit_image.h"

namespace tamberlo::kit {

class Reader {
 public:
  virtual ~Reader() = default;
  virtual bool Open(const std::string& path, KitImage* target) = 0;
  virtual bool Decode() = 0;
  virtual void Reset() = 0;
};

// One unit each, tried by LoadAnyImage in this order.
std::unique_ptr<Reader> MakeJpegReader();
std::unique_ptr<Reader> MakeBmpReader();
std::unique_ptr<Reader> MakeTiffReader();
std::unique_ptr<Reader> MakePngReader();
std::unique_ptr<Reader> MakePcxReader();
std::unique_ptr<Reader> MakePhotoCdReader();

}  // namespace tamberlo::kit
