// join --help names every writable format of the format table, each with
// its other names, and its other lines fit 80 columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "convert/format_table.h"
#include "support/cli_runner.h"

namespace tamberlo::cli {
namespace {

using test::CliResult;
using test::RunCli;

// The line of text that starts with prefix, without its end of line.
std::string LineStarting(const std::string& text, std::string_view prefix) {
  const size_t at = text.find("\n" + std::string(prefix));
  if (at == std::string::npos) return "";
  const size_t end = text.find('\n', at + 1);
  return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

TEST(JoinHelp, ListsEveryWritableFormatOfTheTable) {
  const CliResult help = RunCli({"join", "--help"});
  ASSERT_EQ(help.code, 0) << help.err;
  const std::string line = LineStarting(help.out, "FORMAT (any letter case): ");
  ASSERT_FALSE(line.empty()) << help.out;
  for (const kit::FormatRow& row : kit::kFormatTable) {
    std::string_view names = row.names;
    while (!names.empty()) {
      const std::string name(names.substr(0, names.find(' ')));
      names.remove_prefix(std::min(names.size(), name.size() + 1));
      const bool listed = line.find(" " + name + ",") != std::string::npos ||
                          line.find(" " + name + " ") != std::string::npos ||
                          line.find("(" + name + ")") != std::string::npos ||
                          line.ends_with(" " + name);
      EXPECT_EQ(listed, row.can_write) << name << " in: " << line;
    }
  }
  // The lines around the table's lists fit 80 columns.
  size_t start = 0;
  for (size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string one = help.out.substr(start, end - start);
    if (!one.starts_with("FORMAT ")) {
      EXPECT_LE(one.size(), 80u) << one;
    }
  }
}

}  // namespace
}  // namespace tamberlo::cli
