// The documents made from the command line's tables say what the tables
// say: the man page has every option of every command and names every
// writable format, the shells' completion offers exactly the commands of
// the command table and every option of each (and the preset table's names
// after --preset), and each command's --help
// shows every option the help does not hide.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/command_table.h"
#include "convert/format_table.h"
#include "export/presets.h"

namespace tamberlo::cli {
namespace {

// Reads the whole file as bytes. If it cannot be opened, the test gets a non-fatal failure and the
// text is empty, so every later search fails with its own message.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Joins the path prefix given by the TAMBERLO_PACKAGING_BUILD macro with a file under it. Both the
// man page and the completion scripts are read from there.
std::string Packaging(const std::string& file) {
  return std::string(TAMBERLO_PACKAGING_BUILD) + "/" + file;
}

// "--rows" as roff writes it.
std::string RoffOption(const std::string& name) {
  // Roff escapes each hyphen, so "max-size" becomes "\-\-max\-size" and a plain "--max-size"
  // search would miss it.
  std::string text = "\\-\\-";
  for (char c : name) text += c == '-' ? std::string("\\-") : std::string(1, c);
  return text;
}

// A set, so the order and repeats of the command table do not matter when it is compared with what
// the scripts list.
std::set<std::string> TableCommands() {
  std::set<std::string> names;
  for (const CommandRow& command : CommandTable()) names.insert(command.name);
  return names;
}

// The words of the first match's group 1.
std::set<std::string> WordsOf(const std::string& text, const std::regex& pattern) {
  // If nothing matches, the expectation fails and match.size() is 0, so the result is empty
  // instead of reading a missing group. Words starting with "--" are dropped, so only command
  // names are compared.
  std::smatch match;
  EXPECT_TRUE(std::regex_search(text, match, pattern));
  std::set<std::string> words;
  std::istringstream in(match.size() > 1 ? match[1].str() : std::string());
  for (std::string word; in >> word;)
    if (word.rfind("--", 0) != 0) words.insert(word);
  return words;
}

TEST(TablesDocs, ManPageHasEveryOptionAndFormat) {
  const std::string man = ReadText(Packaging("man/tamberlo-cli.1"));
  for (const CommandRow& command : CommandTable()) {
    for (const OptionDoc& doc : command.options()) {
      // An option without help text is hidden and need not be in the man page.
      if (doc.help == nullptr) continue;
      // Looks for the option on a ".B" (bold) line, not just anywhere in the text.
      EXPECT_NE(man.find(".B " + RoffOption(doc.name)), std::string::npos)
          << command.name << " --" << doc.name << " is not in the man page";
    }
  }
  for (const kit::FormatRow& row : kit::kFormatTable) {
    if (!row.can_write) continue;
    // The names field holds space-separated names and the first is the one checked. For example
    // "jpg jpeg" gives "jpg"; with no space, find gives npos and substr keeps the whole field.
    const std::string name = std::string(row.names).substr(0, std::string(row.names).find(' '));
    EXPECT_NE(man.find(" " + name), std::string::npos) << name << " is not in the man page";
  }
}

TEST(TablesDocs, CompletionOffersExactlyTheTables) {
  const std::string bash = ReadText(Packaging("completion/tamberlo-cli"));
  const std::string zsh = ReadText(Packaging("completion/_tamberlo-cli"));
  // Only the first compgen -W list in bash and the first compadd line in zsh are read, and each
  // must equal the command table exactly.
  EXPECT_EQ(WordsOf(bash, std::regex("compgen -W \"([^\"]*)\"")), TableCommands());
  EXPECT_EQ(WordsOf(zsh, std::regex("compadd -- ([^\\n]*)")), TableCommands());
  for (const CommandRow& command : CommandTable()) {
    const std::string name = command.name;
    std::smatch bash_case, zsh_case;
    // The indents (four spaces in bash, two in zsh) pick out the per-command case arms. ASSERT
    // stops the test here, because the group read below would not exist.
    ASSERT_TRUE(std::regex_search(bash, bash_case,
                                  std::regex("\\n    " + name + "\\) options=\"([^\"]*)\"")))
        << name << " has no case in the bash completion";
    ASSERT_TRUE(std::regex_search(zsh, zsh_case,
                                  std::regex("\\n  " + name + "\\) command_options=\\(([^)]*)\\)")))
        << name << " has no case in the zsh completion";
    for (const OptionDoc& doc : command.options()) {
      // Spaces on both sides, and around the arm's text, so "--row" is not found inside "--rows"
      // and the first and last options still match. Unlike the man page check, hidden options must
      // be offered too.
      const std::string option = " --" + std::string(doc.name) + " ";
      EXPECT_NE((" " + bash_case[1].str() + " ").find(option), std::string::npos) << name << option;
      EXPECT_NE((" " + zsh_case[1].str() + " ").find(option), std::string::npos) << name << option;
    }
  }
}

std::set<std::string> TablePresets() {
  std::set<std::string> names;
  for (const exporter::Preset& preset : exporter::Presets()) names.insert(preset.name);
  return names;
}

// The words bash's completion offers for a command line whose last word is
// being typed.
std::set<std::string> BashOffers(const std::string& words) {
  // The words go into a bash array, so '' becomes an empty last word. COMP_CWORD points at that
  // last word, and the function's COMPREPLY is printed one entry per line.
  const std::string script = "source '" + Packaging("completion/tamberlo-cli") + "'; COMP_WORDS=(" +
                             words +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tamberlo_cli; "
                             "printf '%s\\n' \"${COMPREPLY[@]}\"";
  // Single-quotes the script for -c, writing each quote inside it as '\'' so the script reaches
  // bash unchanged.
  std::string quoted = "'";
  for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::set<std::string> offers;
  // --norc and --noprofile keep the user's startup files from adding completions of their own.
  FILE* shell = popen(("/bin/bash --norc --noprofile -c " + quoted).c_str(), "r");
  EXPECT_NE(shell, nullptr);
  if (shell == nullptr) return offers;
  std::string line;
  // printf ends every entry with a newline, so each one is collected whole. Empty lines are
  // skipped.
  for (int c; (c = std::fgetc(shell)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
    } else if (!line.empty()) {
      offers.insert(line);
      line.clear();
    }
  }
  // A status of 0 means the sourced script and the function ran without error.
  EXPECT_EQ(pclose(shell), 0);
  return offers;
}

TEST(TablesDocs, CompletionOffersThePresetsAfterPreset) {
  // An empty word after --preset must offer the whole preset table.
  EXPECT_EQ(BashOffers("tamberlo-cli slice a.png --preset ''"), TablePresets());
  // Only one preset name in the table starts with "ta".
  EXPECT_EQ(BashOffers("tamberlo-cli slice --preset ta"), std::set<std::string>{"tapas"});
  // Presets belong to --preset only, not to other options such as --format.
  EXPECT_EQ(BashOffers("tamberlo-cli slice --format p").count("tapas"), 0u);
  const std::string zsh = ReadText(Packaging("completion/_tamberlo-cli"));
  EXPECT_EQ(WordsOf(zsh, std::regex("\\npresets=\\(([^)]*)\\)")), TablePresets());
  // The exact zsh arm: after --preset it offers the presets array and stops.
  EXPECT_NE(zsh.find("\n  --preset) compadd -a presets; return ;;"), std::string::npos) << zsh;
}

TEST(TablesDocs, HelpShowsEveryShownOption) {
  for (const CommandRow& command : CommandTable()) {
    const std::vector<OptionDoc> docs = command.options();
    const std::string help = OptionHelp(docs);
    for (const OptionDoc& doc : docs) {
      // An option counts as shown when its synopsis appears after two spaces of indent. It must be
      // shown exactly when it has help text, so hidden options must be absent.
      const bool shown = help.find("  " + OptionSynopsis(doc)) != std::string::npos;
      EXPECT_EQ(shown, doc.help != nullptr) << command.name << " --" << doc.name;
    }
  }
}

}  // namespace
}  // namespace tamberlo::cli
