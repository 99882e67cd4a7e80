// Safe slice output: a slice is written under a temporary name in its own
// folder (a part file) and takes its name by a rename once complete, so no
// partial file ever carries a slice's name, and no slice ever replaces one
// of the run's sources, a folder or a read-only file.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert/format_table.h"
#include "convert/kit_image.h"
#include "convert/status.h"

namespace tamberlo::exporter {

// The files the run reads from. No slice ever replaces one of them, so an
// output name that happens to be a later source cannot destroy it.
class SourceGuard {
 public:
  void Add(const std::string& path);
  bool Protects(dev_t device, ino_t inode) const;

 private:
  std::vector<std::pair<dev_t, ino_t>> keys_;
};

// How writing a slice (or making it) ended: Status::Ok(), or the code and
// the reason it failed.
inline Status Failed(StatusCode code, std::string reason) { return {code, std::move(reason)}; }

// Writes a file at the path it is given; ok when the file is complete.
using WriteFile = std::function<Status(const char* destination)>;

// Writes a slice file under a temporary name in its folder (*part_path),
// after the checks of what the slice may not replace. The part file is
// removed when the writing fails.
Status WriteToPart(const std::string& final_path, const SourceGuard& guard, const WriteFile& write,
                   std::string* part_path);

// Gives a complete part file its slice's name; removes it when that fails.
Status CommitPart(const std::string& part, const std::string& final_path);

// A slice larger than its format can hold (WebP: 16383 pixels a side) fails
// with the limit and its size named, before anything is written: nothing is
// cropped to fit. Ok when it fits.
Status FitsFormat(kit::Format format, const kit::KitImage& slice);

// WriteToPart, then CommitPart.
Status WriteAtomically(const std::string& final_path, const SourceGuard& guard,
                       const WriteFile& write);

}  // namespace tamberlo::exporter
