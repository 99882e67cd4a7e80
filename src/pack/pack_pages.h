// What the pack writers say alike of their pages: the zero-padded page
// names, the time a pack carries, and text escaped for the XML files of
// CBZ and EPUB.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "pack/pack.h"

namespace tamberlo::pack {

// Page number (1-based) zero-padded to the digits of count, at least three:
// 7 of 40 is "007", 7 of 1200 is "0007".
std::string PageNumber(size_t number, size_t count);

// The lower-case extension of a page's format: "jpg", "png", "tif", ...
std::string PageExtension(const PackPage& page);

// The newest modification time of the page files (0 when none can be read):
// the time a pack records, so that the same slices give the same pack.
std::time_t NewestPageTime(const std::vector<PackPage>& pages);

// text with &, <, >, " and ' written as XML entities.
std::string XmlEscaped(std::string_view text);

}  // namespace tamberlo::pack
