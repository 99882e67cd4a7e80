/*
 * Loads an image file into a bitmap by converting it to a BMP in the process's private temporary
 * folder, loading that BMP, and deleting it again on every path out.
 */
#include "intake/load.h"

#include <cstdio>
#include <vector>

#include "convert/kit.h"
#include "intake/temp_dir.h"

namespace tamberlo::intake {

Status LoadThroughConversionFile(const std::string& path, DIB& image) {
  const std::vector<uint8_t> nothing;
  image.LoadData(nothing);  // empties the image
  const std::string conversion = ConversionSourcePath();
  if (conversion.empty()) return {StatusCode::kFailed, "no private temporary folder could be made"};
  // Removed before converting, so a conversion that writes nothing cannot leave an earlier image's
  // file to be loaded in its place.
  std::remove(conversion.c_str());
  Status converted =
      kit::ConvertFileForDisplay(path.c_str(), conversion.c_str(), kit::Format::kBmp);
  if (!converted.ok()) {
    std::remove(conversion.c_str());
    return converted;
  }
  const bool loaded = image.LoadFile(conversion);
  std::remove(conversion.c_str());  // read once; nothing else uses it
  if (!loaded) {
    // The reason is taken before the image is emptied, while LastError still describes the failed
    // load.
    Status failed(StatusCode::kFailed, image.LastError());
    image.LoadData(nothing);
    return failed;
  }
  return Status::Ok();
}

}  // namespace tamberlo::intake
