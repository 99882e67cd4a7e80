#include "intake/load.h"

#include <cstdio>
#include <vector>

#include "convert/kit.h"
#include "intake/temp_dir.h"

namespace tamberlo::intake {

LoadOutcome LoadThroughConversionFile(const std::string& path, DIB& image) {
  LoadOutcome outcome;
  const std::vector<uint8_t> nothing;
  image.LoadData(nothing);  // empties the image
  const std::string conversion = ConversionSourcePath();
  if (conversion.empty()) {
    outcome.reason = "no private temporary folder could be made";
    return outcome;
  }
  std::remove(conversion.c_str());
  const int code = kit::ConvertToBmp(path.c_str(), conversion.c_str());
  if (code != kit::kSuccess) {
    outcome.reason = kit::ResultText(code);
    std::remove(conversion.c_str());
    return outcome;
  }
  const bool loaded = image.LoadFile(conversion);
  std::remove(conversion.c_str());  // read once; nothing else uses it
  if (!loaded) {
    outcome.reason = image.LastError();
    image.LoadData(nothing);
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace tamberlo::intake
