// Slice name templates: every field, widths, literal text, and the
// templates refused before anything is written.
#include "export/name_template.h"

#include <gtest/gtest.h>

#include <string>

#include "export/export_run.h"

namespace {

namespace ex = tamberlo::exporter;

// The fields are base, stem, row, column and n, in that order. A width pads with zeros but never
// cuts a number ({col:1} still gives 10). Leading zeros in a width are accepted ({n:003} pads to
// 3).
TEST(NameTemplate, RendersFieldsWidthsAndText) {
  const ex::NameFields fields{"page", "page.2023", 2, 10, 17};
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"{base}_{row}_{col}", "page_2_10"},
      {"{stem}-{n:04}", "page.2023-0017"},
      {"ch1_{row:03}", "ch1_002"},
      {"{col:1}{row:2}", "1002"},
      {"{n:003}", "017"},
      {"x {row}.{col} y", "x 2.10 y"},
      {"fixed", "fixed"},
  };
  for (const Case& c : cases) {
    const auto name = ex::NameTemplate::Parse(c.text);
    ASSERT_TRUE(name.ok()) << c.text << ": " << name.status().reason();
    EXPECT_EQ(name->Render(fields), c.name) << c.text;
  }
}

// The default template renders the same name as `SliceFileName` without its extension. Its base is
// cut at the file name's first dot, and the stem "x" plays no part in it.
TEST(NameTemplate, DefaultIsTheSliceFileName) {
  const ex::NameFields fields{"Screenshot 2026-12-15 at 10", "x", 3, 4, 9};
  EXPECT_EQ(ex::NameTemplate().Render(fields) + ".PNG",
            ex::SliceFileName("", "Screenshot 2026-12-15 at 10.22.33.png", 3, 4, "PNG"));
}

// All of these fail in `Parse`, before any name is rendered: either slash, "..", an unmatched
// brace, an unknown field, a width on a text field, a missing or non-digit width, and a width
// above 20.
TEST(NameTemplate, RefusesUnsafeAndMalformedTemplates) {
  struct Case {
    const char* text;
    const char* reason_part;
  } cases[] = {
      {"", "empty"},
      {"out/{base}", "'/'"},
      {"..\\{n}", "'/'"},
      {"{base}..{n}", "'..'"},
      {"..", "'..'"},
      {"{row", "without its '}'"},
      {"row}", "without its '{'"},
      {"{page}", "unknown field"},
      {"{base:03}", "take a width"},
      {"{row:x}", "take a width"},
      {"{row:}", "take a width"},
      {"{row:99}", "at most 20"},
  };
  for (const Case& c : cases) {
    const auto name = ex::NameTemplate::Parse(c.text);
    EXPECT_FALSE(name.ok()) << c.text;
    const std::string& error = name.status().reason();
    EXPECT_NE(error.find(c.reason_part), std::string::npos) << c.text << ": " << error;
  }
}

// `CheckSliceName` checks a finished name rather than a template: empty names, "." and "..", and
// names with a slash are refused.
TEST(NameTemplate, UnsafeRenderedNames) {
  EXPECT_FALSE(ex::CheckSliceName("").ok());
  EXPECT_FALSE(ex::CheckSliceName(".").ok());
  EXPECT_FALSE(ex::CheckSliceName("..").ok());
  EXPECT_FALSE(ex::CheckSliceName("a/b.PNG").ok());
  EXPECT_TRUE(ex::CheckSliceName("page_1_1.PNG").ok());
}

}  // namespace
