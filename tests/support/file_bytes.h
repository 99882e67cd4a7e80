// A file's whole content read or written in one call, as bytes or as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamberlo::test {

using Bytes = std::vector<uint8_t>;

// The file's bytes; empty when it cannot be read.
Bytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// Replaces the file's content; false when it cannot be written whole.
bool WriteBytes(const std::string& path, const Bytes& bytes);
bool WriteText(const std::string& path, const std::string& text);

// The bytes of a text.
inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace tamberlo::test
