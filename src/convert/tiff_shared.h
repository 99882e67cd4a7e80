// Opening a file with libtiff without any message reaching the standard
// error stream, and with libtiff's own allocations capped.
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "convert/kit_image.h"

namespace tamberlo::kit::tiffio {

inline int Silence(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The fax decoders meet a strip that ends early, or a line of the wrong
// length, with a warning and fill the rest with white: the picture would be
// reported as read. Such warnings are counted (user_data: an int) instead.
inline int CountLostData(TIFF*, void* user_data, const char*, const char* format, va_list args) {
  if (user_data == nullptr || format == nullptr) return 1;
  char text[256];
  va_list copy;
  va_copy(copy, args);
  std::vsnprintf(text, sizeof text, format, copy);
  va_end(copy);
  if (std::strstr(text, "Premature EOF") != nullptr ||
      std::strstr(text, "Premature EOL") != nullptr ||
      std::strstr(text, "Line length mismatch") != nullptr) {
    ++*static_cast<int*>(user_data);
  }
  return 1;
}

// lost_data, when given, counts the warnings of lost data (CountLostData).
inline TIFF* OpenQuietly(const std::string& path, const char* mode, int* lost_data = nullptr) {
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
  if (lost_data != nullptr) {
    TIFFOpenOptionsSetWarningHandlerExtR(options, CountLostData, lost_data);
  } else {
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silence, nullptr);
  }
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
