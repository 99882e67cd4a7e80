// The unknown-format guess names only formats no reader decodes: none of its
// signatures is a reader's or a readable format's name, and no reader's
// sniff takes a file that starts with one.
#include "convert/format_guess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/format_table.h"
#include "convert/reader_registry.h"

namespace tamberlo::kit {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Whether word is one of the space-separated words of list, in any case.
bool ListHas(std::string_view list, std::string_view word) {
  const std::string lower_list = " " + Lower(list) + " ";
  return lower_list.find(" " + Lower(word) + " ") != std::string::npos;
}

TEST(FormatGuess, NamesNoFormatAReaderDecodes) {
  for (const Signature& signature : GuessedSignatures()) {
    const std::string guess = signature.name;
    for (const ReaderEntry& reader : ReaderTable()) {
      EXPECT_NE(Lower(guess), Lower(reader.name))
          << "the guess calls " << guess << " a format no reader decodes";
      EXPECT_FALSE(ListHas(reader.extensions, guess))
          << guess << " is read by the " << reader.name << " reader";
    }
    for (const FormatRow& row : kFormatTable) {
      if (!row.can_read) continue;
      EXPECT_FALSE(ListHas(row.names, guess)) << guess << " is a readable format of the table";
    }
  }
}

TEST(FormatGuess, NoReaderSniffTakesAGuessedSignature) {
  for (const Signature& signature : GuessedSignatures()) {
    FileHead head;
    head.bytes.assign(std::max<size_t>(64, signature.offset + signature.bytes.size()), 0);
    std::memcpy(head.bytes.data() + signature.offset, signature.bytes.data(),
                signature.bytes.size());
    head.size = head.bytes.size();
    EXPECT_STREQ(LooksLike(head.bytes), signature.name);
    for (const ReaderEntry& reader : ReaderTable()) {
      EXPECT_FALSE(reader.sniff(head))
          << "the " << reader.name << " reader takes what the guess calls " << signature.name;
    }
  }
}

}  // namespace
}  // namespace tamberlo::kit
