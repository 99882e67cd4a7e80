// The pack entry point: the names of the kinds and papers, the checks of a
// pack's pages, and the writer of the kind run through a part file.
#include "pack/pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "pack/container_output.h"
#include "pack/pack_writers.h"

namespace tamberlo::pack {
namespace {

// Compares two names byte by byte, ignoring letter case. The sizes are compared first because the
// three-iterator std::equal reads as many bytes of b as a has. Each byte is cast to unsigned char
// because std::tolower takes only such values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// One row per pack kind: its enum value, its name (which is also its file extension) and the
// writer that fills a part file for that kind.
struct KindRow {
  PackKind kind;
  const char* name;
  Status (*write)(const std::vector<PackPage>&, const PackInfo&, const std::string&);
};

constexpr KindRow kKinds[] = {
    {PackKind::kCbz, "cbz", &WriteCbz},
    {PackKind::kPdf, "pdf", &WritePdfPack},
    {PackKind::kEpub, "epub", &WriteEpub},
};

// Indexes the table by the enum's value, so the rows of kKinds must stay in the enum's order (kCbz
// 0, kPdf 1, kEpub 2); PaperName relies on kPapers the same way.
const KindRow& RowOf(PackKind kind) { return kKinds[static_cast<size_t>(kind)]; }

struct PaperRow {
  Paper paper;
  const char* name;
};

constexpr PaperRow kPapers[] = {{Paper::kA4, "a4"},
                                {Paper::kA3, "a3"},
                                {Paper::kLetter, "letter"},
                                {Paper::kLegal, "legal"},
                                {Paper::kTabloid, "tabloid"}};

// The first reason the pages cannot make a pack; ok when they can.
Status CheckPages(const std::vector<PackPage>& pages, const PackInfo& info) {
  if (pages.empty()) return {StatusCode::kBadArguments, "a pack needs at least one slice"};
  // Written as a negation so that a NaN resolution, for which dpi > 0 is false, is refused along
  // with zero, negative and infinite values.
  if (!(info.dpi > 0 && std::isfinite(info.dpi)))
    return {StatusCode::kBadArguments, "the resolution must be above 0 dpi"};
  for (const PackPage& page : pages) {
    struct stat st;
    // A folder or a missing path fails here; pages are checked in order and only the first bad one
    // is named.
    if (stat(page.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return {StatusCode::kNotAFile, page.path + ": no such slice file"};
    if (page.width < 1 || page.height < 1)
      return {StatusCode::kBadArguments, page.path + ": the slice's size is not known"};
  }
  return Status::Ok();
}

}  // namespace

bool ParsePackKind(std::string_view name, PackKind* kind) {
  for (const KindRow& row : kKinds)
    if (SameName(name, row.name)) return *kind = row.kind, true;
  return false;
}

const char* PackExtension(PackKind kind) { return RowOf(kind).name; }

std::vector<PackKind> PackKinds() {
  std::vector<PackKind> kinds;
  for (const KindRow& row : kKinds) kinds.push_back(row.kind);
  return kinds;
}

bool ParsePaper(std::string_view name, Paper* paper) {
  for (const PaperRow& row : kPapers)
    if (SameName(name, row.name)) return *paper = row.paper, true;
  return false;
}

const char* PaperName(Paper paper) { return kPapers[static_cast<size_t>(paper)].name; }

std::vector<Paper> Papers() {
  std::vector<Paper> papers;
  for (const PaperRow& row : kPapers) papers.push_back(row.paper);
  return papers;
}

Status WritePack(PackKind kind, const std::vector<PackPage>& pages, const PackInfo& info,
                 const std::string& path) {
  if (Status checked = CheckPages(pages, info); !checked.ok()) return checked;
  std::vector<std::string> sources;
  // The slice paths go to WriteContainer with the destination; the lambda then runs the chosen
  // kind's writer on the part file that WriteContainer passes to it.
  for (const PackPage& page : pages) sources.push_back(page.path);
  return WriteContainer(
      path, sources, [&](const std::string& part) { return RowOf(kind).write(pages, info, part); });
}

}  // namespace tamberlo::pack
