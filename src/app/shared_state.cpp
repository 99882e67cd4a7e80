/*
 * Frees the file list's storage and empties the working image by loading it with no data.
 */
#include "app/shared_state.h"

namespace tamberlo::app {

void ReleaseSharedState(SharedState& state) {
  state.file_list.clear();
  state.file_list.shrink_to_fit();
  state.working_image->LoadData(std::vector<uint8_t>{});
}

}  // namespace tamberlo::app
