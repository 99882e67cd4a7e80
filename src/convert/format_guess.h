// What a file no reader takes looks like: the format its first bytes name,
// for the refusal's one line ("unknown format (looks like PSD, which no
// reader decodes)").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tamberlo::kit {

// A format's fixed bytes at a fixed place of its files.
struct Signature {
  size_t offset;
  std::string_view bytes;
  const char* name;
};

// The name of the format no reader decodes whose signature starts head
// ("PSD", "JPEG XL", "PDF", ...); null when no signature is recognisable.
const char* LooksLike(std::span<const uint8_t> head);

// The signatures LooksLike knows, in the order it tries them.
std::span<const Signature> GuessedSignatures();

}  // namespace tamberlo::kit
