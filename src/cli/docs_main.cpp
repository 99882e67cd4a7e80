// tamberlo-cli-docs: writes the documents made from the command and option
// tables at build time (not installed):
//   tamberlo-cli-docs man|bash|zsh TEMPLATE OUT
// Each template's @WORDS@ are replaced: @COMMANDS@ (the command names),
// @FORMATS@ (the writable format names), @WRITE_FORMATS@ (the same, one
// word each, for the man page), @OPTIONS:NAME@ (a command's options as man
// page paragraphs), @COMMAND_CASES@ (each command's options for the shell),
// @PRESETS@ (the preset table's names), @FORMAT_OPTIONS@,
// @FOLDER_OPTIONS@, @PRESET_OPTIONS@, @VALUE_OPTIONS@ (options by what
// follows them). A command whose @OPTIONS:NAME@ the man page lacks, or a
// word left unreplaced, is an error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "convert/format_table.h"
#include "export/presets.h"

namespace cli = tamberlo::cli;

namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Join(const std::vector<std::string>& words, const std::string& between) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

// Every name --format and --to take.
std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const tamberlo::kit::FormatRow& row : tamberlo::kit::kFormatTable)
    if (row.can_write)
      for (const std::string& name : Words(row.names)) names.push_back(name);
  return names;
}

// Text for roff: backslashes doubled, dashes escaped, a leading dot or
// quote kept from starting a request.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string ManOptions(const std::vector<cli::OptionDoc>& docs) {
  std::string text;
  for (const cli::OptionDoc& doc : docs) {
    if (doc.help == nullptr) continue;
    text += ".TP\n.B " + Roff(cli::OptionSynopsis(doc)) + "\n";
    std::string help = cli::ExpandHelp(doc.help);
    for (char& c : help)
      if (c == '\n') c = ' ';
    text += Roff(help) + "\n";
  }
  return text;
}

std::vector<std::string> OptionsOf(const cli::CommandRow& command) {
  std::vector<std::string> names;
  for (const cli::OptionDoc& doc : command.options()) names.push_back("--" + std::string(doc.name));
  return names;
}

// The options of every command followed by a value of one of the kinds.
std::vector<std::string> OptionsTaking(std::set<cli::ValueKind> kinds) {
  std::set<std::string> names;
  for (const cli::CommandRow& command : cli::CommandTable())
    for (const cli::OptionDoc& doc : command.options())
      if (doc.value == cli::OptionValue::kRequired && kinds.count(doc.kind) > 0)
        names.insert("--" + std::string(doc.name));
  return {names.begin(), names.end()};
}

bool Replace(std::string& text, const std::string& word, const std::string& by) {
  bool found = false;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size())) {
    text.replace(at, word.size(), by);
    found = true;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tamberlo-cli-docs man|bash|zsh TEMPLATE OUT\n");
    return 2;
  }
  const std::string kind = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in || text.empty()) {
    std::fprintf(stderr, "tamberlo-cli-docs: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<std::string> commands;
  for (const cli::CommandRow& command : cli::CommandTable()) commands.push_back(command.name);
  Replace(text, "@COMMANDS@", Join(commands, " "));
  Replace(text, "@FORMATS@", Join(FormatNames(), " "));
  std::vector<std::string> presets;
  for (const tamberlo::exporter::Preset& preset : tamberlo::exporter::Presets())
    presets.push_back(preset.name);
  Replace(text, "@PRESETS@", Join(presets, " "));
  std::vector<std::string> writable;
  for (const tamberlo::kit::FormatRow& row : tamberlo::kit::kFormatTable)
    if (row.can_write) writable.push_back(Words(row.names).front());
  Replace(text, "@WRITE_FORMATS@", Join(writable, " "));
  for (const cli::CommandRow& command : cli::CommandTable()) {
    const std::string word = "@OPTIONS:" + std::string(command.name) + "@";
    if (!Replace(text, word, ManOptions(command.options())) && kind == "man") {
      std::fprintf(stderr, "tamberlo-cli-docs: %s has no %s\n", argv[2], word.c_str());
      return 1;
    }
  }
  std::string cases;
  for (const cli::CommandRow& command : cli::CommandTable()) {
    const std::string options = Join(OptionsOf(command), " ");
    if (kind == "bash")
      cases += "    " + std::string(command.name) + ") options=\"" + options + "\" ;;\n";
    else
      cases += "  " + std::string(command.name) + ") command_options=(" + options + ") ;;\n";
  }
  Replace(text, "@COMMAND_CASES@\n", cases);
  const std::string between = kind == "bash" ? " | " : "|";
  Replace(text, "@FORMAT_OPTIONS@", Join(OptionsTaking({cli::ValueKind::kFormat}), between));
  Replace(text, "@FOLDER_OPTIONS@", Join(OptionsTaking({cli::ValueKind::kFolder}), between));
  Replace(text, "@PRESET_OPTIONS@", Join(OptionsTaking({cli::ValueKind::kPreset}), between));
  Replace(text, "@VALUE_OPTIONS@",
          Join(OptionsTaking({cli::ValueKind::kNumber, cli::ValueKind::kText}), between));
  if (const size_t at = text.find('@'); at != std::string::npos) {
    const size_t end = text.find('@', at + 1);
    const std::string word = text.substr(at, end == std::string::npos ? 20 : end - at + 1);
    if (word.find(' ') == std::string::npos && word.find('\n') == std::string::npos) {
      std::fprintf(stderr, "tamberlo-cli-docs: %s: %s left unreplaced\n", argv[2], word.c_str());
      return 1;
    }
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tamberlo-cli-docs: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
