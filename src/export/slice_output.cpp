// Safe slice output: part files, their checks and their rename.
#include "export/slice_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "convert/kit.h"
#include "convert/writers.h"
#include "intake/names.h"

namespace tamberlo::exporter {

void SourceGuard::Add(const std::string& path) {
  struct stat st;
  // Empty paths and paths stat cannot read add nothing. stat follows links, so the key is that of
  // the file a link points to.
  if (!path.empty() && stat(path.c_str(), &st) == 0) keys_.emplace_back(st.st_dev, st.st_ino);
}

bool SourceGuard::Protects(dev_t device, ino_t inode) const {
  return std::find(keys_.begin(), keys_.end(), std::make_pair(device, inode)) != keys_.end();
}

Status WriteToPart(const std::string& final_path, const SourceGuard& guard, const WriteFile& write,
                   std::string* part_path) {
  struct stat st;
  // lstat looks at the name itself, so a folder or link found there is seen before its target.
  if (lstat(final_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return Failed(StatusCode::kWriteFailed, "a folder of that name exists");
    // This stat follows a link, so a link that resolves to a source is refused as well.
    if (stat(final_path.c_str(), &st) == 0 && guard.Protects(st.st_dev, st.st_ino))
      return Failed(StatusCode::kWriteFailed, "it would replace one of the source images");
    // A file without any write permission is left alone even by root, for
    // whom access() grants everything.
    if (S_ISREG(st.st_mode) && (access(final_path.c_str(), W_OK) != 0 ||
                                (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
      return Failed(StatusCode::kWriteFailed, "the existing file is read-only");
  }
  // Shared by every call and thread in the process, and the pid sets processes apart, so two
  // writes never pick the same part name, e.g. ".tamberlo-4242-7.part".
  static std::atomic<uint64_t> sequence{0};
  const std::string part = intake::FolderOf(final_path) + ".tamberlo-" +
                           std::to_string(static_cast<long>(getpid())) + "-" +
                           std::to_string(sequence.fetch_add(1)) + ".part";
  Status written = write(part.c_str());
  if (!written.ok()) {
    // The writer may have left a partial file before it failed.
    std::remove(part.c_str());
    return written;
  }
  *part_path = part;
  return Status::Ok();
}

Status CommitPart(const std::string& part, const std::string& final_path) {
  if (std::rename(part.c_str(), final_path.c_str()) != 0) {
    // Read errno before remove, which may overwrite it.
    const std::string reason = std::strerror(errno);
    std::remove(part.c_str());
    return Failed(StatusCode::kWriteFailed, reason);
  }
  return Status::Ok();
}

Status WriteAtomically(const std::string& final_path, const SourceGuard& guard,
                       const WriteFile& write) {
  std::string part;
  Status written = WriteToPart(final_path, guard, write, &part);
  if (!written.ok()) return written;
  return CommitPart(part, final_path);
}

Status FitsFormat(kit::Format format, const kit::KitImage& slice) {
  // Only WebP has a side limit checked here; every other format is ok.
  if (format != kit::Format::kWebp || kit::WebpFits(slice.width(), slice.height()))
    return Status::Ok();
  return Failed(StatusCode::kWriteFailed,
                "WebP holds at most " + std::to_string(kit::kWebpMaxSide) +
                    " pixels on a side; this slice is " + std::to_string(slice.width()) + " x " +
                    std::to_string(slice.height()));
}

}  // namespace tamberlo::exporter
