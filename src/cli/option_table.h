// The option table of a command: one row per option, saying its name, its
// value, its help and how it fills the command's request. The row is the
// one place an option is described: the parser (over OptionScan), the
// command's --help, the OPTIONS sections of the man page and the shell
// completion are all made from the rows.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_scan.h"
#include "convert/status.h"

namespace tamberlo::cli {

// What follows an option, for the shells' completion.
enum class ValueKind {
  kNone,    // no value
  kNumber,  // a number; nothing to complete
  kText,    // free text; nothing to complete
  kFormat,  // a format name of the format table
  kFolder,  // a folder
  kFile,    // a file
  kPreset,  // a preset name of the preset table
};

// What the docs need to know of a row, whatever request it fills.
struct OptionDoc {
  const char* name;        // the long name without dashes
  char letter;             // the short letter, 0 for none
  OptionValue value;       // none, required, or optional ("--name=V" only)
  const char* value_name;  // the value in the help ("N", "PX"); null for none
  ValueKind kind;
  const char* section;  // the help's heading; a command's rows of one section are adjacent
  // The help, lines split by '\n'; "{formats}" stands for the writable
  // format names. Null for another spelling of an option above it, which
  // the help does not show.
  const char* help;
};

// One option of a command whose parse fills a T.
template <typename T>
struct OptionRow {
  OptionDoc doc;
  // Options of one group exclude each other ("rows": --rows, --row-height);
  // null for none.
  const char* group;
  // The usage error when the value is missing; null: "option --NAME needs
  // a value".
  const char* missing;
  // Fills the request from the value (null when the option takes none or
  // an optional value was not given); a failed Status is a usage error.
  Status (*apply)(T& target, const char* value);
};

// The help of a table: each section's heading, then "  --name VALUE" and
// the help's lines in a column.
std::string OptionHelp(std::span<const OptionDoc> docs);

// "{formats}" replaced by the writable format names.
std::string ExpandHelp(std::string_view help);

// The option as the help shows it: "--rows N", "--smart[=S]", "-q, --quiet".
std::string OptionSynopsis(const OptionDoc& doc);

// How a command words the scanner's refusals of an option written as
// "--to": "option --to needs a value" (plain), "option '--to' needs a
// value" (quoted), "--to takes no value" (bare). An unknown option is
// "unknown option '--x'" in every wording.
enum class Wording { kPlain, kQuoted, kBare };

// Parses argv (argv[0] the command's name) with the rows: operands go to
// `operands` in the order given, each option's apply fills target. An
// empty text on success, else the usage error.
template <typename T>
std::string ParseOptions(int argc, char** argv, std::span<const OptionRow<T>> rows, T& target,
                         std::vector<std::string>& operands, Wording wording = Wording::kPlain);

// The docs of a table's rows, in order.
template <typename T>
std::vector<OptionDoc> DocsOf(std::span<const OptionRow<T>> rows) {
  std::vector<OptionDoc> docs;
  for (const OptionRow<T>& row : rows) docs.push_back(row.doc);
  return docs;
}

// ---- the parser, shared by every table ----

namespace detail {

std::vector<OptionRule> RulesOf(std::span<const OptionDoc> docs);
// The usage error of a token the scanner could not take as an option.
std::string TokenError(const Token& token, const char* missing, Wording wording);

}  // namespace detail

template <typename T>
std::string ParseOptions(int argc, char** argv, std::span<const OptionRow<T>> rows, T& target,
                         std::vector<std::string>& operands, Wording wording) {
  const std::vector<OptionDoc> docs = DocsOf(rows);
  const std::vector<OptionRule> rules = detail::RulesOf(docs);
  OptionScan scan(argc, argv, rules);
  std::vector<bool> given(rows.size(), false);
  for (Token t = scan.Next(); t.kind != Token::kEnd; t = scan.Next()) {
    if (t.kind == Token::kOperand) {
      operands.emplace_back(t.value);
      continue;
    }
    const OptionRow<T>* row = t.kind == Token::kUnknown ? nullptr : &rows[t.id];
    if (t.kind != Token::kOption)
      return detail::TokenError(t, row ? row->missing : nullptr, wording);
    given[static_cast<size_t>(t.id)] = true;
    if (const Status status = row->apply(target, t.value); !status.ok()) return status.reason();
  }
  // Options of one group that were both given, named in table order.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!given[i] || rows[i].group == nullptr) continue;
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (given[j] && rows[j].group != nullptr && std::string_view(rows[j].group) == rows[i].group)
        return "use either --" + std::string(rows[i].doc.name) + " or --" + rows[j].doc.name +
               ", not both";
    }
  }
  return {};
}

}  // namespace tamberlo::cli
