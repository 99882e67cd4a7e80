// WebP colour profiles: an ICCP chunk added to an encoded WebP file in
// memory through libwebp's muxer, which also sets the extended header's
// profile flag.
#include <webp/mux.h>

#include <memory>
#include <new>
#include <vector>

#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

struct MuxDelete {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

}  // namespace

bool AddWebpProfile(std::vector<uint8_t>& bytes, std::span<const uint8_t> icc) {
  if (icc.empty()) return true;
  const WebPData plain = {bytes.data(), bytes.size()};
  std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&plain, 0));
  if (mux == nullptr) return false;
  const WebPData profile = {icc.data(), icc.size()};
  if (WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0) != WEBP_MUX_OK) return false;
  WebPData assembled;
  WebPDataInit(&assembled);
  if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) return false;
  bool ok = true;
  try {
    bytes.assign(assembled.bytes, assembled.bytes + assembled.size);
  } catch (const std::bad_alloc&) {
    ok = false;  // no exception past the muxer's buffer
  }
  WebPDataClear(&assembled);
  return ok;
}

}  // namespace tamberlo::kit
