// What a file no reader takes looks like: the format its first bytes name,
// for the refusal's one line ("unknown format (looks like WebP)").
#pragma once

#include <cstdint>
#include <span>

namespace tamberlo::kit {

// The name of the format whose signature starts head ("WebP", "GIF", "HEIC",
// "PPM", ...); null when no signature is recognisable.
const char* LooksLike(std::span<const uint8_t> head);

}  // namespace tamberlo::kit
