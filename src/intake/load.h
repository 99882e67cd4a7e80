// Loading one image file into a bitmap object through the conversion
// source file, as the image intake does for the working image.
#pragma once

#include <string>

#include "bitmap/dib.h"

namespace tamberlo::intake {

struct LoadOutcome {
  bool ok = false;
  std::string reason;  // why the file could not be loaded; empty when ok
};

// Converts path with the kit's ConvertToBmp into the conversion source file
// (removed first, so nothing of an earlier image can be loaded in its
// place), loads that into image and removes it again. When the file cannot be read the image
// is left empty and the outcome says why.
LoadOutcome LoadThroughConversionFile(const std::string& path, DIB& image);

}  // namespace tamberlo::intake
