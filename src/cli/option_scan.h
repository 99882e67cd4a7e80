// Tokenises a command's arguments with getopt_long and tells each token as
// an option with its value, an operand, or the reason it cannot be one, so
// that every command words its own refusals.
//
// The rules, the same for every command: options and operands may come in
// any order and operands are told in the order given; "--" ends the options
// and "-" alone is an operand; a long option takes its value as "--name=V" or
// as the next argument (whatever that looks like), an optional value only as
// "--name=V"; long names must be written in full (no abbreviations, so a
// name added later never makes an old command line ambiguous); a short
// option stands alone ("-q", not "-qh" nor "-q=1").
#pragma once

#include <getopt.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace tamberlo::cli {

enum class OptionValue { kNone, kRequired, kOptional };

// One option of a command: its long name (without dashes), whether it takes
// a value, its short letter (0 for none) and the id the command tells it by.
struct OptionRule {
  const char* name;
  OptionValue value;
  char letter;
  int id;
};

struct Token {
  enum Kind {
    kOption,        // `id`, `value` (nullptr when none was given)
    kOperand,       // `value`
    kEnd,           // no arguments are left
    kUnknown,       // not an option of the command, or an abbreviation
    kMissingValue,  // `id`: the option came last and needs a value
    kUnwantedValue  // `id`: "--name=V" for an option that takes none
  };
  Kind kind = kEnd;
  int id = 0;
  const char* value = nullptr;
  // The option as written, less any "=V": "--rows", "-q"; for kUnknown the
  // whole argument when it does not start with "--" ("-qh", "-x=1").
  std::string name;
};

class OptionScan {
 public:
  // argv[0] is the command's name; its arguments follow. Restarts getopt,
  // so one scan runs at a time.
  OptionScan(int argc, char** argv, std::initializer_list<OptionRule> options)
      : OptionScan(argc, argv, std::vector<OptionRule>(options)) {}
  OptionScan(int argc, char** argv, std::vector<OptionRule> options);
  OptionScan(const OptionScan&) = delete;
  OptionScan& operator=(const OptionScan&) = delete;

  Token Next();

 private:
  const OptionRule* FindLetter(int letter) const;

  int argc_;
  char** argv_;
  std::vector<OptionRule> rules_;
  std::vector<option> long_options_;
  std::string short_options_;
  int rest_ = -1;  // after "--": the next operand's index
};

}  // namespace tamberlo::cli
