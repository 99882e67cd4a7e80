// What the JPEG reader and writer share: libjpeg's standard error manager
// with the fatal exit turned into a jump back to the caller, and no messages
// printed anywhere.
#pragma once

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

namespace tamberlo::kit::jpeg {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Only libjpeg's C frames lie between the caller's setjmp and this jump.
[[noreturn]] inline void JumpBack(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data the library steps over) are not failures; they are
// only kept off the standard error stream.
inline void DiscardMessage(j_common_ptr) {}

inline jpeg_error_mgr* InstallErrorManager(ErrorManager& manager) {
  jpeg_std_error(&manager.pub);
  manager.pub.error_exit = JumpBack;
  manager.pub.output_message = DiscardMessage;
  return &manager.pub;
}

}  // namespace tamberlo::kit::jpeg
