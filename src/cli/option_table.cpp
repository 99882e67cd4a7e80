// The option table's help, its rules for the scanner and its usage errors
// (see option_table.h).
#include "cli/option_table.h"

#include "convert/format_table.h"

namespace tamberlo::cli {

namespace {

// The column where the help's text starts.
constexpr size_t kHelpColumn = 21;

}  // namespace

// Replaces every "{formats}" in the help with kit::WritableFormatNames; help without the marker
// comes back unchanged.
std::string ExpandHelp(std::string_view help) {
  std::string text(help);
  constexpr std::string_view kFormats = "{formats}";
  for (size_t at = text.find(kFormats); at != std::string::npos; at = text.find(kFormats, at))
    text.replace(at, kFormats.size(), kit::WritableFormatNames());
  return text;
}

// Shows only the long form, for example "--out FILE" or "--smart[=S]", and leaves out the short
// letter.
std::string OptionSynopsis(const OptionDoc& doc) {
  std::string text = "--" + std::string(doc.name);
  if (doc.value == OptionValue::kRequired) text += " " + std::string(doc.value_name);
  if (doc.value == OptionValue::kOptional) text += "[=" + std::string(doc.value_name) + "]";
  return text;
}

// Rows with null help are skipped, and a heading is written only when a shown row's section
// differs from the previous heading. For example, "  --out FILE" (12 characters) is padded to
// column 21; a synopsis of 20 or more characters gets one space. Each further help line is
// indented 21 spaces.
std::string OptionHelp(std::span<const OptionDoc> docs) {
  std::string help;
  const char* section = nullptr;
  for (const OptionDoc& doc : docs) {
    if (doc.help == nullptr) continue;
    if (doc.section != nullptr &&
        (section == nullptr || std::string_view(section) != doc.section)) {
      section = doc.section;
      help += std::string(section) + ":\n";
    }
    std::string line = "  " + OptionSynopsis(doc);
    line += line.size() < kHelpColumn - 1 ? std::string(kHelpColumn - line.size(), ' ') : " ";
    const std::string text = ExpandHelp(doc.help);
    size_t start = 0;
    while (true) {
      const size_t end = text.find('\n', start);
      line += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      help += line + "\n";
      if (end == std::string::npos) break;
      start = end + 1;
      line = std::string(kHelpColumn, ' ');
    }
  }
  return help;
}

namespace detail {

// Each rule's id is its row index, which ParseOptions relies on when it indexes rows by t.id.
std::vector<OptionRule> RulesOf(std::span<const OptionDoc> docs) {
  std::vector<OptionRule> rules;
  for (size_t i = 0; i < docs.size(); ++i)
    rules.push_back({docs[i].name, docs[i].value, docs[i].letter, static_cast<int>(i)});
  return rules;
}

// An unknown option ignores the wording, the row's missing message replaces the default one, and
// any other token kind yields an empty text.
std::string TokenError(const Token& token, const char* missing, Wording wording) {
  const std::string option = wording == Wording::kPlain    ? "option " + token.name
                             : wording == Wording::kQuoted ? "option '" + token.name + "'"
                                                           : token.name;
  switch (token.kind) {
    case Token::kUnknown:
      return "unknown option '" + token.name + "'";
    case Token::kUnwantedValue:
      return option + " takes no value";
    case Token::kMissingValue:
      if (missing != nullptr) return missing;
      return option + " needs a value";
    default:
      return {};
  }
}

}  // namespace detail

}  // namespace tamberlo::cli
