// What the PNG reader and writer share: an error routine that jumps back to
// the caller's setjmp point, and a warning routine that stays silent.
#pragma once

#include <png.h>

namespace tamberlo::kit::pngio {

[[noreturn]] inline void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }

inline void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace tamberlo::kit::pngio
