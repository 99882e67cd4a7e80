// Writes one pack of slice files already on disk, for bench/pack_bench.sh:
//   pack_bench cbz|pdf|epub OUTPUT SLICE...
// Each slice's size comes from its header (JPEG and PNG are not decoded).
#include <cstdio>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/kit.h"
#include "intake/names.h"
#include "pack/pack.h"

namespace kit = tamberlo::kit;
namespace pk = tamberlo::pack;

int main(int argc, char** argv) {
  pk::PackKind kind;
  if (argc < 4 || !pk::ParsePackKind(argv[1], &kind)) {
    std::fprintf(stderr, "usage: pack_bench cbz|pdf|epub OUTPUT SLICE...\n");
    return 2;
  }
  std::vector<pk::PackPage> pages;
  for (int i = 3; i < argc; ++i) {
    const kit::FormatRow* row =
        kit::FindFormat(tamberlo::intake::GetNamePart(argv[i], tamberlo::intake::kExtension));
    kit::RowSource source;
    if (!row || source.Open(argv[i]) != kit::kSuccess) {
      std::fprintf(stderr, "pack_bench: %s: not a slice\n", argv[i]);
      return 1;
    }
    pages.push_back({argv[i], source.width(), source.height(), row->format});
  }
  pk::PackInfo info;
  info.title = tamberlo::intake::GetNamePart(argv[2], tamberlo::intake::kBaseName);
  const tamberlo::Status status = pk::WritePack(kind, pages, info, argv[2]);
  if (!status.ok()) {
    std::fprintf(stderr, "pack_bench: %s\n", status.reason().c_str());
    return 1;
  }
  return 0;
}
