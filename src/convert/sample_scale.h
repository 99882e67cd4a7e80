// Samples of 16 bits brought to 8: round(v * 255 / 65535), the rule of
// libpng's png_set_scale_16 (which the PNG reader uses), for the readers
// that scale 16-bit samples themselves.
#pragma once

#include <cstdint>

namespace tamberlo::kit {

inline uint8_t Scale16To8(uint16_t v) {
  return static_cast<uint8_t>((uint32_t{v} * 255u + 32895u) >> 16);
}

}  // namespace tamberlo::kit
