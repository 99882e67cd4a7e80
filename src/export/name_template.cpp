/*
 * Parses a slice name template into ordered parts, each literal text or a field with a
 * zero-padding width, and renders a name by appending the parts in turn. Parse does all checking
 * once, so Render cannot fail; field values such as base are not checked until CheckSliceName
 * judges the finished name.
 */
#include "export/name_template.h"

#include <algorithm>

namespace tamberlo::exporter {

namespace {

bool HasSeparator(std::string_view text) {
  return text.find_first_of("/\\") != std::string_view::npos;
}

// Width counts the sign: -7 at width 3 gives '7', one zero for '07', then '-07'; width 0 adds no
// zeros.
std::string Padded(int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  const int sign = value < 0 ? 1 : 0;
  if (static_cast<int>(digits.size()) + sign < width)
    digits.insert(0, static_cast<size_t>(width - sign) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

// Width 0 everywhere, so row 2 and column 10 of 'page' give 'page_2_10'.
NameTemplate::NameTemplate() {
  parts_ = {{Field::kBase, {}, 0},
            {Field::kLiteral, "_", 0},
            {Field::kRow, {}, 0},
            {Field::kLiteral, "_", 0},
            {Field::kCol, {}, 0}};
}

Result<NameTemplate> NameTemplate::Parse(std::string_view text) {
  auto refuse = [](std::string why) -> Result<NameTemplate> {
    return Status(StatusCode::kBadArguments, std::move(why));
  };
  NameTemplate result;
  // The default parts are cleared so only the text's parts remain.
  result.parts_.clear();
  std::string literal;
  // A run of literal text becomes one part; an empty run adds none.
  auto flush = [&] {
    if (!literal.empty()) result.parts_.push_back({Field::kLiteral, std::move(literal), 0});
    literal.clear();
  };
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == '}') return refuse("a '}' without its '{'");
    if (c != '{') {
      literal += c;
      ++at;
      continue;
    }
    // The first '}' after the '{' closes it, so '{ro{w}' holds 'ro{w' and fails as an unknown
    // field.
    const size_t close = text.find('}', at);
    if (close == std::string_view::npos) return refuse("a '{' without its '}'");
    const std::string_view inside = text.substr(at + 1, close - at - 1);
    const size_t colon = inside.find(':');
    const std::string_view name = inside.substr(0, colon);
    Part part;
    if (name == "base")
      part.field = Field::kBase;
    else if (name == "stem")
      part.field = Field::kStem;
    else if (name == "row")
      part.field = Field::kRow;
    else if (name == "col")
      part.field = Field::kCol;
    else if (name == "n")
      part.field = Field::kN;
    else
      return refuse("unknown field {" + std::string(inside) +
                    "} (fields: {base} {stem} {row} {col} {n})");
    if (colon != std::string_view::npos) {
      const std::string_view width = inside.substr(colon + 1);
      // One to three digits, so stoi cannot fail; '{row:03}' gives width 3, and '{row:021}' fails
      // the limit of 20.
      const bool digits =
          !width.empty() && width.size() <= 3 &&
          std::all_of(width.begin(), width.end(), [](char d) { return d >= '0' && d <= '9'; });
      if (!digits ||
          (part.field != Field::kRow && part.field != Field::kCol && part.field != Field::kN))
        return refuse("{" + std::string(inside) +
                      "}: only {row}, {col} and {n} take a width, written like {row:03}");
      part.width = std::stoi(std::string(width));
      if (part.width > 20) return refuse("{" + std::string(inside) + "}: width at most 20");
    }
    // Pending literal text goes in first, keeping the parts in the text's order.
    flush();
    result.parts_.push_back(part);
    at = close + 1;
  }
  flush();
  // Only an empty text gets here; '{}' has already failed as an unknown field.
  if (result.parts_.empty()) return refuse("the template is empty");
  // Only literals are checked; a '/' in a rendered base is left to CheckSliceName.
  for (const Part& part : result.parts_) {
    if (part.field != Field::kLiteral) continue;
    if (HasSeparator(part.text)) return refuse("the template may not contain '/' or '\\'");
    if (part.text.find("..") != std::string::npos)
      return refuse("the template may not contain '..'");
  }
  return result;
}

std::string NameTemplate::Render(const NameFields& fields) const {
  std::string name;
  for (const Part& part : parts_) {
    switch (part.field) {
      case Field::kLiteral:
        name += part.text;
        break;
      case Field::kBase:
        name += fields.base;
        break;
      case Field::kStem:
        name += fields.stem;
        break;
      case Field::kRow:
        name += Padded(fields.row, part.width);
        break;
      case Field::kCol:
        name += Padded(fields.col, part.width);
        break;
      case Field::kN:
        name += Padded(fields.n, part.width);
        break;
    }
  }
  return name;
}

std::string StemOf(std::string_view path) {
  // Only '/' separates folders; the last dot cuts the name unless it is the first character, so
  // '.hidden' stays whole and 'a/b.tar.gz' gives 'b.tar'.
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

Status CheckSliceName(std::string_view name) {
  auto refuse = [](std::string why) { return Status(StatusCode::kBadArguments, std::move(why)); };
  if (name.empty()) return refuse("the slice name is empty");
  if (name == "." || name == "..")
    return refuse("the slice name '" + std::string(name) + "' is a folder");
  if (HasSeparator(name))
    return refuse("the slice name '" + std::string(name) + "' holds a path separator");
  return Status::Ok();
}

}  // namespace tamberlo::exporter
