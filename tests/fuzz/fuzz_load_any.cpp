// Fuzzes the conversion kit's loader on arbitrary file contents: the input is
// written to a file in a private directory and handed to LoadAnyImage, which
// picks the reader by content (the reader registry's formats). An input
// that carries the Photo CD signature at byte 2048 is padded with zeros to
// the 1 MiB such files need, so that the Photo CD reader is reachable from
// small inputs. A decoded image must be well formed; its pixels are all read
// and converted to both output depths.
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "decoded_check.h"
#include "fuzz_util.h"

namespace {

constexpr off_t kPhotoCdMinimum = 1048576;

const fuzz::PrivateDir& Dir() {
  static fuzz::PrivateDir dir;
  return dir;
}

bool HasPhotoCdSignature(const uint8_t* data, size_t size) {
  return size >= 2048 + 7 && std::memcmp(data + 2048, "PCD_IPI", 7) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamberlo::kit;
  const std::string path = Dir().File("input");
  off_t extend = HasPhotoCdSignature(data, size) ? kPhotoCdMinimum : 0;
  FUZZ_CHECK(fuzz::WriteFile(path, data, size, extend));

  KitImage image;
  int rc = LoadAnyImage(path, image);
  FUZZ_CHECK(rc == kSuccess || rc == kUndecodable);
  if (rc != kSuccess) return 0;

  fuzz::CheckDecoded(image);
  return 0;
}
