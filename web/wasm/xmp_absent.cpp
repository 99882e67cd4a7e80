// XMP orientation in the web version, which is built without exiv2: an XMP
// packet is taken as holding no orientation, so pictures whose orientation
// only XMP gives are cut as stored (EXIF and the TIFF tag still turn them).
#include <string_view>

#include "convert/source_meta.h"

namespace tamberlo::kit {

int XmpOrientation(std::string_view /*packet*/) { return 1; }

}  // namespace tamberlo::kit
