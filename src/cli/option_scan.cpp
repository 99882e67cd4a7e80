// Tokenises a command's arguments with getopt_long (see option_scan.h).
#include "cli/option_scan.h"

#include <utility>

namespace tamberlo::cli {

namespace {

// getopt_long's code for the long option at index i of the table; above
// every letter, so a code tells which of the two was met.
constexpr int kLongBase = 0x1000;

int HasArg(OptionValue value) {
  switch (value) {
    case OptionValue::kRequired:
      return required_argument;
    case OptionValue::kOptional:
      return optional_argument;
    case OptionValue::kNone:
      break;
  }
  return no_argument;
}

}  // namespace

OptionScan::OptionScan(int argc, char** argv, std::vector<OptionRule> options)
    : argc_(argc), argv_(argv), rules_(std::move(options)) {
  // '-': operands are returned in place, in order (code 1), whatever
  // POSIXLY_CORRECT says; ':': a missing value is told apart from an
  // unknown option.
  short_options_ = "-:";
  for (size_t i = 0; i < rules_.size(); ++i) {
    const OptionRule& rule = rules_[i];
    long_options_.push_back(
        {rule.name, HasArg(rule.value), nullptr, kLongBase + static_cast<int>(i)});
    if (rule.letter != 0) {
      short_options_ += rule.letter;
      if (rule.value == OptionValue::kRequired) short_options_ += ':';
      if (rule.value == OptionValue::kOptional) short_options_ += "::";
    }
  }
  long_options_.push_back({nullptr, 0, nullptr, 0});
  optind = 0;  // glibc starts a new scan, its state reset
  opterr = 0;  // the commands word every refusal themselves
}

const OptionRule* OptionScan::FindLetter(int letter) const {
  for (const OptionRule& rule : rules_)
    if (rule.letter != 0 && rule.letter == letter) return &rule;
  return nullptr;
}

Token OptionScan::Next() {
  Token token;
  if (rest_ >= 0) {  // after "--" every argument is an operand
    if (rest_ >= argc_) return token;
    token.kind = Token::kOperand;
    token.value = argv_[rest_++];
    return token;
  }
  // The argument getopt_long reads now: an option is never left half read
  // (a letter followed by more is refused below), so it starts there.
  const int at = optind == 0 ? 1 : optind;
  const int code = getopt_long(argc_, argv_, short_options_.c_str(), long_options_.data(), nullptr);
  if (code == -1) {  // the end, or "--": optind is the operand after it
    rest_ = optind;
    return Next();
  }
  if (code == 1) {
    token.kind = Token::kOperand;
    token.value = optarg;
    return token;
  }

  const std::string text = at < argc_ ? argv_[at] : "";
  const bool is_long = text.rfind("--", 0) == 0;
  token.name = is_long ? text.substr(0, text.find('=')) : text;
  // The long option getopt_long settled on, if any: for an option it
  // returns its code; for a missing or unwanted value it puts it in optopt.
  const int long_code = code >= kLongBase ? code : (code == ':' || code == '?') ? optopt : 0;
  const OptionRule* rule = nullptr;
  if (is_long && long_code >= kLongBase) {
    rule = &rules_[static_cast<size_t>(long_code - kLongBase)];
    // getopt_long takes an unambiguous abbreviation: refused here.
    if (token.name != std::string("--") + rule->name) rule = nullptr;
  } else if (!is_long && code != '?') {
    // A letter alone: getopt_long moved past the whole argument.
    if (optind != at) rule = FindLetter(code == ':' ? optopt : code);
  }
  if (rule == nullptr) {
    token.kind = Token::kUnknown;
    return token;
  }
  token.id = rule->id;
  if (code == ':') {
    token.kind = Token::kMissingValue;
  } else if (code == '?') {
    token.kind = Token::kUnwantedValue;
  } else {
    token.kind = Token::kOption;
    token.value = rule->value == OptionValue::kNone ? nullptr : optarg;
  }
  return token;
}

}  // namespace tamberlo::cli
