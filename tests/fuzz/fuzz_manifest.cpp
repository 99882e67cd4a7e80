// Fuzzes the manifest reader that join starts from: the input is the
// manifest's text. Whatever it holds, reading answers with a manifest or a
// reason; a manifest read writes back to text that reads as the same
// manifest; and join, given a small source of it, rebuilds it or names the
// slice at fault (the slice files it names are whatever the paths find, in
// a private folder where relative names find nothing).
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/kit_image.h"
#include "export/join.h"
#include "export/manifest.h"
#include "fuzz_util.h"

namespace ex = tamberlo::exporter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::PrivateDir dir;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tamberlo::Result<ex::Manifest> read = ex::ManifestFromJson(text);
  if (!read.ok()) {
    FUZZ_CHECK(!read.status().reason().empty());
    return 0;
  }
  const ex::Manifest& manifest = *read;
  const tamberlo::Result<ex::Manifest> again = ex::ManifestFromJson(ex::ManifestToJson(manifest));
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == manifest);
  const std::string manifest_path = dir.File("m.json");
  for (size_t i = 0; i < manifest.sources.size() && i < 4; ++i) {
    const ex::ManifestSource& source = manifest.sources[i];
    // Join allocates the whole source first: keep to small ones.
    if (int64_t{source.width} * source.height > (int64_t{1} << 20)) continue;
    tamberlo::kit::KitImage out;
    const tamberlo::Status joined = ex::JoinSource(manifest, i, manifest_path, out);
    if (joined.ok()) {
      FUZZ_CHECK(out.width() == source.width && out.height() == source.height);
    } else {
      FUZZ_CHECK(!joined.reason().empty());
    }
  }
  return 0;
}
