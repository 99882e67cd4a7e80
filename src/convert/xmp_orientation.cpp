// The orientation of an XMP packet (tiff:Orientation), read with exiv2's XMP
// parser: what PNG (iTXt "XML:com.adobe.xmp"), WebP ("XMP " chunk) and TIFF
// (the XMLPacket tag) carry when their EXIF holds no orientation.
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

#include "convert/source_meta.h"

namespace tamberlo::kit {

namespace {

// The XMP toolkit registers the namespaces it meets in global tables; its
// initialisation is not thread-safe and later registrations take this lock.
std::mutex xmp_lock;

void LockXmp(void*, bool lock) {
  if (lock) {
    xmp_lock.lock();
  } else {
    xmp_lock.unlock();
  }
}

bool InitialiseXmp() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);  // a damaged packet is not our output
    ready = Exiv2::XmpParser::initialize(&LockXmp, nullptr);
  });
  return ready;
}

}  // namespace

int XmpOrientation(std::string_view packet) {
  if (packet.empty() || packet.size() > kMaxExifBytes || !InitialiseXmp()) return 1;
  try {
    Exiv2::XmpData data;
    if (Exiv2::XmpParser::decode(data, std::string(packet)) != 0) return 1;
    const auto found = data.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (found == data.end() || found->count() != 1) return 1;
    const long value = found->toLong();
    return found->value().ok() && value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  } catch (...) {  // exiv2 reports some faults of the packet by throwing
    return 1;
  }
}

}  // namespace tamberlo::kit
