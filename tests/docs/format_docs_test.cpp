// What users read about the formats follows the format table and the reader
// registry: the man page tamberlo(1), the AppStream description and the
// package description name every readable format in their "reads ...
// images" list and every writable one in their "writes ... slices" list,
// and the desktop entry and the AppStream data list exactly the registry's
// media types.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/format_table.h"
#include "convert/reader_registry.h"

namespace tamberlo::kit {
namespace {

const std::string kPackaging = std::string(TAMBERLO_SOURCE_DIR) + "/packaging/";
const std::string kAppId = "io.github.tamberlo.Tamberlo";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Words(std::string_view list) {
  std::vector<std::string> words;
  std::istringstream in{std::string(list)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Lower case, every run of other characters than letters and digits one
// space, with a space at each end: names are then found as " name ".
std::string Plain(std::string_view text) {
  std::string plain = " ";
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (plain.back() != ' ') {
      plain += ' ';
    }
  }
  if (plain.back() != ' ') plain += ' ';
  return plain;
}

bool Names(const std::string& plain_list, std::string_view name) {
  return plain_list.find(Plain(name)) != std::string::npos;
}

// The text between the first "opening" and the next "closing" (letter case
// ignored, white space of any kind and length as one space); empty when
// either is missing.
std::string Between(const std::string& text, const std::string& opening,
                    const std::string& closing) {
  const std::string plain = Plain(text);
  const size_t from = plain.find(Plain(opening));
  if (from == std::string::npos) return "";
  const size_t to = plain.find(Plain(closing), from);
  if (to == std::string::npos) return "";
  return plain.substr(from, to - from + 1);
}

// Checks the lists of one document.
void ExpectFormatLists(const std::string& what, const std::string& text) {
  const std::string reads = Between(text, "reads", "images");
  const std::string writes = Between(text, "writes", "slices");
  ASSERT_FALSE(reads.empty()) << what << " has no \"reads ... images\" list";
  ASSERT_FALSE(writes.empty()) << what << " has no \"writes ... slices\" list";
  for (const ReaderEntry& reader : ReaderTable()) {
    EXPECT_TRUE(Names(reads, reader.name)) << what << " does not say it reads " << reader.name;
  }
  for (const FormatRow& row : kFormatTable) {
    bool in_reads = false, in_writes = Names(writes, row.text);
    for (const std::string& name : Words(row.names)) {
      in_reads = in_reads || Names(reads, name);
      in_writes = in_writes || Names(writes, name);
    }
    if (row.can_read) {
      EXPECT_TRUE(in_reads) << what << " does not say it reads " << row.text;
    }
    if (row.can_write) {
      EXPECT_TRUE(in_writes) << what << " does not say it writes " << row.text;
    }
  }
}

TEST(FormatDocs, ManPageNamesEveryFormat) {
  ExpectFormatLists("tamberlo(1)", ReadText(kPackaging + "man/tamberlo.1"));
}

TEST(FormatDocs, AppStreamDescriptionNamesEveryFormat) {
  const std::string xml = ReadText(kPackaging + kAppId + ".metainfo.xml");
  const size_t begin = xml.find("<description>"), end = xml.find("</description>");
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
  ExpectFormatLists("the AppStream description", xml.substr(begin, end - begin));
}

TEST(FormatDocs, PackageDescriptionNamesEveryFormat) {
  const std::string cmake = ReadText(kPackaging + "CMakeLists.txt");
  const std::string key = "set(CPACK_PACKAGE_DESCRIPTION\n";
  const size_t begin = cmake.find(key);
  ASSERT_NE(begin, std::string::npos) << "no CPACK_PACKAGE_DESCRIPTION";
  const size_t end = cmake.find("\")", begin);
  ASSERT_NE(end, std::string::npos);
  ExpectFormatLists("the package description", cmake.substr(begin, end - begin));
}

std::set<std::string> RegistryMediaTypes() {
  std::set<std::string> types;
  for (const ReaderEntry& reader : ReaderTable()) {
    const std::vector<std::string> words = Words(reader.mime_types);
    EXPECT_FALSE(words.empty()) << reader.name << " has no media type";
    types.insert(words.begin(), words.end());
  }
  return types;
}

TEST(FormatDocs, DesktopEntryMimeTypesAreTheRegistrys) {
  const std::string entry = ReadText(kPackaging + kAppId + ".desktop");
  const size_t line = entry.find("\nMimeType=");
  ASSERT_NE(line, std::string::npos);
  const size_t begin = line + std::string_view("\nMimeType=").size();
  std::string list = entry.substr(begin, entry.find('\n', begin) - begin);
  for (char& c : list) c = c == ';' ? ' ' : c;
  const std::vector<std::string> words = Words(list);
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()), RegistryMediaTypes());
}

TEST(FormatDocs, AppStreamMediaTypesAreTheRegistrys) {
  const std::string xml = ReadText(kPackaging + kAppId + ".metainfo.xml");
  std::set<std::string> listed;
  const std::string open = "<mediatype>", close = "</mediatype>";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t begin = at + open.size();
    listed.insert(xml.substr(begin, xml.find(close, begin) - begin));
  }
  EXPECT_EQ(listed, RegistryMediaTypes());
}

}  // namespace
}  // namespace tamberlo::kit
