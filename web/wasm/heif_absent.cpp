// The HEIF reader of the web version, which is built without libheif: it
// knows HEIF, HEIC and AVIF files by their file type box and refuses them
// with that reason, so such a file is told apart from an unknown one.
#include <cstring>
#include <memory>
#include <string>

#include "convert/reader.h"

namespace tamberlo::kit {

namespace {

class AbsentHeifReader : public Reader {
 public:
  bool DoOpen(const std::string&, KitImage*) override {
    return Refuse(StatusCode::kUnsupported, "HEIF and AVIF pictures are not read here");
  }
  bool DoDecode() override { return false; }
  void Reset() override {}
};

}  // namespace

bool SniffHeif(const FileHead& head) {
  if (head.bytes.size() < 12 || std::memcmp(head.bytes.data() + 4, "ftyp", 4) != 0) return false;
  static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                        "heis", "mif1", "msf1", "avif", "avis"};
  for (const char* brand : kBrands)
    if (std::memcmp(head.bytes.data() + 8, brand, 4) == 0) return true;
  return false;
}

std::unique_ptr<Reader> MakeHeifReader() { return std::make_unique<AbsentHeifReader>(); }

}  // namespace tamberlo::kit
