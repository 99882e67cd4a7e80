// The state that the window handlers share for the whole run: the file
// list, the working image and the image size that the settings panel last
// read from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap/dib.h"

namespace tamberlo::app {

struct SharedState {
  // Paths in the order the dialog or the drop delivered them (file-system
  // encoding); replaced as a whole by every open or drop.
  std::vector<std::string> file_list;
  // The single loaded image; empty while none or several images are loaded
  // (and while the single one is being decoded). Never null: a decoded image
  // takes its place whole.
  std::unique_ptr<DIB> working_image = std::make_unique<DIB>();
  // Set from the working image by every recompute of the settings panel;
  // -1 while it is empty.
  int32_t image_width = 0;
  int32_t image_height = 0;
  // Why each file of the list cannot be read, in list order, as found when
  // it was loaded (empty for a sound file); empty until the files have been
  // looked at.
  std::vector<std::string> file_problems;
};

// The exit clean-up: releases the file list and empties the working image.
void ReleaseSharedState(SharedState& state);

}  // namespace tamberlo::app
