// WebP colour profiles: an ICCP chunk added to a written WebP file through
// libwebp's muxer, which also sets the extended header's profile flag.
#include <webp/mux.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/file_bytes.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

// RIFF holds at most 4 GiB.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 32;

struct MuxDelete {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

}  // namespace

bool AddWebpProfile(const std::string& path, std::span<const uint8_t> icc) {
  if (icc.empty()) return true;
  std::vector<uint8_t> bytes;
  if (!WholeFile(path, kMaxFileBytes, bytes)) return false;
  const WebPData plain = {bytes.data(), bytes.size()};
  std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&plain, 0));
  if (mux == nullptr) return false;
  const WebPData profile = {icc.data(), icc.size()};
  if (WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0) != WEBP_MUX_OK) return false;
  WebPData assembled;
  WebPDataInit(&assembled);
  if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr &&
            std::fwrite(assembled.bytes, 1, assembled.size, file) == assembled.size;
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  WebPDataClear(&assembled);
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace tamberlo::kit
