// Opening a file with libtiff without any message reaching the standard
// error stream, and with libtiff's own allocations capped.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>

#include <tiffio.h>

#include "convert/kit_image.h"

namespace tamberlo::kit::tiffio {

inline int Silence(TIFF*, void*, const char*, const char*, va_list) { return 1; }

inline TIFF* OpenQuietly(const std::string& path, const char* mode) {
  // Messages raised before a handle exists, or by code that does not know
  // its handle, go to the process-wide handlers: switch those off once.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
#if defined(TIFFLIB_AT_LEAST)
#if TIFFLIB_AT_LEAST(4, 5, 0)
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, Silence, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Silence, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPixelBytes));
  TIFF* tif = TIFFOpenExt(path.c_str(), mode, options);
  TIFFOpenOptionsFree(options);
  return tif;
#else
  return TIFFOpen(path.c_str(), mode);
#endif
#else
  return TIFFOpen(path.c_str(), mode);
#endif
}

}  // namespace tamberlo::kit::tiffio
