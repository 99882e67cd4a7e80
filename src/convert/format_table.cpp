// Lookups over the format table: by accepted name, and the name lists the
// command line prints.
#include "convert/format_table.h"

#include <cctype>

namespace tamberlo::kit {

namespace {

// Only name is folded to lower case; lower must already be lower case, as the table's names are,
// so "JPEG" matches "jpeg".
bool SameLetters(std::string_view lower, std::string_view name) {
  if (lower.size() != name.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != lower[i]) return false;
  }
  return true;
}

// Calls visit(name, is_main) for each of a row's names.
template <typename Visit>
void ForEachName(const FormatRow& row, Visit visit) {
  std::string_view names = row.names;
  bool main = true;
  while (!names.empty()) {
    const size_t space = names.find(' ');
    visit(names.substr(0, space), main);
    main = false;
    // Once the last name has been visited, names becomes empty and the loop ends.
    names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
  }
}

// With no space, find returns npos and substr keeps the whole string.
std::string_view MainName(const FormatRow& row) { return row.names.substr(0, row.names.find(' ')); }

}  // namespace

const FormatRow* FindFormat(std::string_view name) {
  for (const FormatRow& row : kFormatTable) {
    bool found = false;
    // Once found is true it stays true; the remaining names of the row are still visited.
    ForEachName(row, [&](std::string_view n, bool) { found = found || SameLetters(n, name); });
    if (found) return &row;
  }
  return nullptr;
}

std::string WritableFormatNames() {
  std::string list;
  for (const FormatRow& row : kFormatTable) {
    if (!row.can_write) continue;
    if (!list.empty()) list += ", ";
    std::string others;
    // The main name goes straight into the list, while the other names are gathered apart and
    // added afterwards in parentheses.
    ForEachName(row, [&](std::string_view n, bool main) {
      if (main) {
        list += n;
      } else {
        others += others.empty() ? "" : " ";
        others += n;
      }
    });
    if (!others.empty()) list += " (" + others + ")";
  }
  return list;
}

namespace {

// The main names of the writable rows that pass keep, joined as a sentence.
template <typename Keep>
std::string Sentence(Keep keep) {
  // Each name is held back in last until the next one arrives, so that the final one can be joined
  // with " and ": ppm, pgm, pbm gives "ppm, pgm" then "ppm, pgm and pbm". A single name stands
  // alone; no match gives an empty string.
  std::string sentence;
  std::string_view last;
  for (const FormatRow& row : kFormatTable) {
    if (!row.can_write || !keep(row)) continue;
    if (!last.empty()) {
      if (!sentence.empty()) sentence += ", ";
      sentence += last;
    }
    last = MainName(row);
  }
  if (!sentence.empty()) sentence += " and ";
  sentence += last;
  return sentence;
}

}  // namespace

std::string NamesTaking(FormatOption option) {
  // options is a bit set, so a row matches when any bit of option is among its options.
  return Sentence([option](const FormatRow& row) { return (row.options & option) != 0; });
}

std::string NamesKeepingAlpha() {
  return Sentence([](const FormatRow& row) { return row.keeps_alpha; });
}

// Only quality and smoothing are range-checked; the other settings pass whatever their values.
bool SettingsValid(Format format, const WriteSettings& settings) {
  const unsigned options = RowOf(format).options;
  if ((options & kTakesQuality) && (settings.quality < 1 || settings.quality > 100)) return false;
  if ((options & kTakesSmoothing) && (settings.smoothing < 0 || settings.smoothing > 100))
    return false;
  return true;
}

}  // namespace tamberlo::kit
