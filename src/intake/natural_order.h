// Natural order of file names: runs of digits compare by their value, so
// page2.png comes before page10.png; everything else compares byte by byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::intake {

// Whether a sorts before b. Equal values with different zero padding
// ("07", "7") fall back to the shorter run first; equal texts are not less.
bool NaturalLess(std::string_view a, std::string_view b);

// Paths sorted by NaturalLess of their whole text (stable).
void SortNaturally(std::vector<std::string>& paths);

}  // namespace tamberlo::intake
