// Containers through the slices' part-file rule.
#include "pack/container_output.h"

#include "convert/kit.h"
#include "export/slice_output.h"

namespace tamberlo::pack {

Status WriteContainer(const std::string& path, const std::vector<std::string>& sources,
                      const WriteContainerFile& write) {
  exporter::SourceGuard guard;
  for (const std::string& source : sources) guard.Add(source);
  std::string part;
  // The writer's own reason comes back as it is.
  const Status written = exporter::WriteToPart(
      path, guard, [&](const char* destination) { return write(destination); }, &part);
  if (!written.ok()) return written;
  return exporter::CommitPart(part, path);
}

}  // namespace tamberlo::pack
