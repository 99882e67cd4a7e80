// Slice names and the base-name plan of a run.
#include "export/slice_names.h"

#include <sys/stat.h>

#include <map>
#include <set>
#include <utility>

#include "export/export_run.h"
#include "intake/names.h"

namespace tamberlo::exporter {

std::string SlicePath(const std::string& folder, const std::string& base, int64_t row,
                      int64_t column, const std::string& extension) {
  // The folder is joined as given, with no separator added: "out/", "page", 2, 3 and "png" give
  // "out/page_2_3.png".
  return folder + base + "_" + std::to_string(row) + "_" + std::to_string(column) + "." + extension;
}

std::string SliceFileName(const std::string& folder, const std::string& source, int64_t row,
                          int64_t column, const std::string& extension) {
  // Takes the source's own base name directly, not a base decided by PlanSliceBases.
  return SlicePath(folder, intake::GetNamePart(source, intake::kBaseName), row, column, extension);
}

std::vector<SliceBase> PlanSliceBases(const std::vector<std::string>& sources,
                                      const std::vector<std::string>& folders) {
  std::vector<SliceBase> plan(sources.size());
  // Only sources where FindNamePart finds a base name are counted; the others keep whatever
  // GetNamePart returns.
  std::map<std::pair<std::string, std::string>, int> sharing;  // (folder, usual base): sources
  for (size_t i = 0; i < sources.size(); ++i) {
    plan[i].usual = plan[i].base = intake::GetNamePart(sources[i], intake::kBaseName);
    if (intake::FindNamePart(sources[i], intake::kBaseName)) ++sharing[{folders[i], plan[i].base}];
  }
  // The bases of the sources that share theirs with none are taken first;
  // then every source of a group takes its full stem, in list order.
  std::set<std::pair<std::string, std::string>> taken;  // (folder, base)
  std::vector<size_t> grouped;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (!intake::FindNamePart(sources[i], intake::kBaseName)) continue;
    // A count above 1 means another source writes into the same folder under the same base name.
    if (sharing[{folders[i], plan[i].usual}] > 1) {
      grouped.push_back(i);
    } else {
      // Sources that share with no one reserve their base first, so a grouped stem or its numbered
      // form cannot take it.
      taken.emplace(folders[i], plan[i].base);
    }
  }
  for (const size_t i : grouped) {
    const std::string name = intake::GetNamePart(sources[i], intake::kFileName);
    // Only the last extension is dropped: "page.1.png" gives "page.1", and a name without a dot is
    // its own stem.
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::string base = stem;
    // emplace fails while the pair is taken, so this tries stem, stem-2, stem-3 and so on. Each
    // chosen base is also reserved, so later grouped sources avoid it.
    for (int64_t n = 2; !taken.emplace(folders[i], base).second; ++n)
      base = stem + "-" + std::to_string(n);
    plan[i].base = base;
  }
  return plan;
}

std::string FolderIdentity(const std::string& folder) {
  struct stat st;
  // The "@" and "=" prefixes keep a device:inode text from ever equalling a path text.
  if (stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return "=" + folder;
}

}  // namespace tamberlo::exporter
