// A new zip file built with libzip: entries added in order from files or
// from text, each stored or deflated, all with one modification time. The
// entries are read and written when the file is closed.
#pragma once

#include <ctime>
#include <string>

#include "convert/status.h"

typedef struct zip zip_t;

namespace tamberlo::pack {

class ZipWriter {
 public:
  // Creates (or truncates) the zip file at path; entries get mtime.
  ZipWriter(const std::string& path, std::time_t mtime);
  // Discards the file when Close was not reached or failed.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // The file at source as the entry name; deflated when compress, else stored.
  bool AddFile(const std::string& name, const std::string& source, bool compress);
  // text as the entry name.
  bool AddText(const std::string& name, const std::string& text, bool compress);
  // Writes the zip file. Ok, or the first failure of the adds or the write.
  Status Close();

 private:
  bool Added(const std::string& name, long long index, bool compress);

  zip_t* zip_ = nullptr;
  std::time_t mtime_;
  Status failure_;
};

}  // namespace tamberlo::pack
