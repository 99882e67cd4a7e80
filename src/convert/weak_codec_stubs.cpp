// Weak stand-ins for codec units not yet in the tree, so the kit links while
// they are written. A stand-in reader factory returns null (the loader skips
// it) and a stand-in writer fails. Each is compiled only while its unit's
// file is absent, and the file sorts after every codec unit so that, inside
// the static library, the real definitions are found first.
#include "convert/reader.h"
#include "convert/writers.h"

#define TAMBERLO_WEAK __attribute__((weak))

namespace tamberlo::kit {

#if !__has_include("jpeg_reader.cpp")
TAMBERLO_WEAK std::unique_ptr<Reader> MakeJpegReader() { return nullptr; }
#endif
#if !__has_include("tiff_reader.cpp")
TAMBERLO_WEAK std::unique_ptr<Reader> MakeTiffReader() { return nullptr; }
#endif
#if !__has_include("png_reader.cpp")
TAMBERLO_WEAK std::unique_ptr<Reader> MakePngReader() { return nullptr; }
#endif
#if !__has_include("pcx_reader.cpp")
TAMBERLO_WEAK std::unique_ptr<Reader> MakePcxReader() { return nullptr; }
#endif
#if !__has_include("photocd_reader.cpp")
TAMBERLO_WEAK std::unique_ptr<Reader> MakePhotoCdReader() { return nullptr; }
#endif
#if !__has_include("jpeg_writer.cpp")
TAMBERLO_WEAK bool WriteJpeg(const std::string&, const KitImage&, int, bool, int, int) {
  return false;
}
#endif
#if !__has_include("png_writer.cpp")
TAMBERLO_WEAK bool WritePng(const std::string&, const KitImage&, int, int) { return false; }
#endif
#if !__has_include("tiff_writer.cpp")
TAMBERLO_WEAK bool WriteTiff(const std::string&, const KitImage&, int) { return false; }
#endif
#if !__has_include("pnm_writer.cpp")
TAMBERLO_WEAK bool WritePnm(const std::string&, const KitImage&, int, bool) { return false; }
#endif
#if !__has_include("pcx_writer.cpp")
TAMBERLO_WEAK bool WritePcx(const std::string&, const KitImage&, int) { return false; }
#endif
#if !__has_include("pic_writer.cpp")
TAMBERLO_WEAK bool WritePic(const std::string&, const KitImage&, int) { return false; }
#endif
#if !__has_include("sgi_writer.cpp")
TAMBERLO_WEAK bool WriteSgi(const std::string&, const KitImage&) { return false; }
#endif

}  // namespace tamberlo::kit
