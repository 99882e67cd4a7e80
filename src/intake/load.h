// Loading one image file into a bitmap object through the conversion
// source file, as the image intake does for the working image.
#pragma once

#include <string>

#include "bitmap/dib.h"
#include "convert/status.h"

namespace tamberlo::intake {

// Converts path to BMP into the conversion source file (removed first, so
// nothing of an earlier image can be loaded in its place), loads that into
// image and removes it again. A picture with alpha is shown as viewers show
// it, over a checkerboard (kit::ConvertFileForDisplay); the slices are cut
// from the source file and keep their alpha. When the file cannot be read the image is left
// empty and the status says why in one line ("16-bit PNG is not supported").
Status LoadThroughConversionFile(const std::string& path, DIB& image);

}  // namespace tamberlo::intake
