// The writers of the pack kinds, one unit each. Each writes the whole
// container at the path it is given (WritePack hands them a part file) from
// pages already checked to exist.
#pragma once

#include <string>
#include <vector>

#include "convert/status.h"
#include "pack/pack.h"

namespace tamberlo::pack {

// A zip of the page files under zero-padded names (001.jpg, ...), stored,
// and ComicInfo.xml listing each page's size.
Status WriteCbz(const std::vector<PackPage>& pages, const PackInfo& info, const std::string& path);

// One page per slice, sized to the slice's pixels at info.dpi; JPEG slices
// embedded as they are, others losslessly.
Status WritePdfPack(const std::vector<PackPage>& pages, const PackInfo& info,
                    const std::string& path);

// A fixed-layout EPUB 3 with one XHTML page per slice.
Status WriteEpub(const std::vector<PackPage>& pages, const PackInfo& info, const std::string& path);

}  // namespace tamberlo::pack
