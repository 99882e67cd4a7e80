// Containers through the slices' part-file rule.
#include "pack/container_output.h"

#include "convert/kit.h"
#include "export/slice_output.h"

namespace tamberlo::pack {

Status WriteContainer(const std::string& path, const std::vector<std::string>& sources,
                      const WriteContainerFile& write) {
  exporter::SourceGuard guard;
  for (const std::string& source : sources) guard.Add(source);
  Status reason;
  std::string part;
  const Status written = exporter::WriteToPart(
      path, guard,
      [&](const char* destination) {
        reason = write(destination);
        return reason;
      },
      &part);
  if (!written.ok()) return reason.ok() ? written : reason;
  return exporter::CommitPart(part, path);
}

}  // namespace tamberlo::pack
