// Slice name templates (--name): literal text and the fields {base},
// {stem}, {row}, {col} and {n}, each optionally padded with zeros to a
// width ({row:03}). The extension is appended by the caller as for the
// default names; "{base}_{row}_{col}" gives exactly the default names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/status.h"

namespace tamberlo::exporter {

// What the fields of one slice stand for.
struct NameFields {
  std::string base;  // the file name up to its first "."
  std::string stem;  // the file name without its last extension
  int64_t row = 0;
  int64_t col = 0;
  int64_t n = 0;  // running number over the source's slices, row-major, from 1
};

class NameTemplate {
 public:
  // The default names: {base}_{row}_{col}.
  NameTemplate();

  // A template from its text, or kBadArguments with the reason: an unknown
  // field, an unclosed or stray brace, a width that is not 1 to 3 digits of
  // at most 20, a path separator, "..", or no field and no text.
  static Result<NameTemplate> Parse(std::string_view text);

  // The slice name without its extension.
  std::string Render(const NameFields& fields) const;

 private:
  enum class Field { kLiteral, kBase, kStem, kRow, kCol, kN };
  struct Part {
    Field field = Field::kLiteral;
    std::string text;  // kLiteral
    int width = 0;
  };
  std::vector<Part> parts_;
};

// The file name of a path without its last extension ("page.2023.png" ->
// "page.2023"; a name without a dot, or starting with its only dot, whole).
std::string StemOf(std::string_view path);

// Whether a rendered name (extension included) is a safe file name: not
// empty, not "." or "..", no path separator. Otherwise kBadArguments with
// the reason.
Status CheckSliceName(std::string_view name);

}  // namespace tamberlo::exporter
