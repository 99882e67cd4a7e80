// The zip writer over libzip.
#include "pack/zip_writer.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace tamberlo::pack {

// On an open failure zip_ stays null and libzip's error code becomes the stored failure, so every
// later add and Close returns it without touching the handle.
ZipWriter::ZipWriter(const std::string& path, std::time_t mtime) : mtime_(mtime) {
  int error = 0;
  zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip_) {
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    failure_ = {StatusCode::kWriteFailed, zip_error_strerror(&details)};
    zip_error_fini(&details);
  }
}

// A handle still open here means Close never succeeded; zip_discard drops the pending entries
// without writing anything.
ZipWriter::~ZipWriter() {
  if (zip_) zip_discard(zip_);
}

// A negative index means zip_file_add failed; otherwise the entry gets its compression method and
// the shared mtime, and any failure is kept, with the entry name, for Close to report.
bool ZipWriter::Added(const std::string& name, long long index, bool compress) {
  if (index < 0 ||
      zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index),
                               compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_mtime(zip_, static_cast<zip_uint64_t>(index), mtime_, 0) != 0) {
    failure_ = {StatusCode::kWriteFailed, name + ": " + zip_strerror(zip_)};
    return false;
  }
  return true;
}

bool ZipWriter::AddFile(const std::string& name, const std::string& source, bool compress) {
  if (!failure_.ok()) return false;
  zip_source_t* data = zip_source_file(zip_, source.c_str(), 0, -1);
  if (!data) {
    failure_ = {StatusCode::kWriteFailed, source + ": " + zip_strerror(zip_)};
    return false;
  }
  const zip_int64_t index = zip_file_add(zip_, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  // libzip takes ownership of the source only when the add succeeds, so a failed add frees it
  // here.
  if (index < 0) zip_source_free(data);
  return Added(name, index, compress);
}

bool ZipWriter::AddText(const std::string& name, const std::string& text, bool compress) {
  if (!failure_.ok()) return false;
  // libzip frees the copy once the entry is written.
  void* copy = std::malloc(text.size() + 1);
  if (!copy) {
    failure_ = {StatusCode::kFailed, "out of memory"};
    return false;
  }
  std::memcpy(copy, text.data(), text.size());
  zip_source_t* data = zip_source_buffer(zip_, copy, text.size(), 1);
  if (!data) {
    // A failed zip_source_buffer did not take the buffer, so it is freed here.
    std::free(copy);
    failure_ = {StatusCode::kFailed, name + ": " + zip_strerror(zip_)};
    return false;
  }
  const zip_int64_t index = zip_file_add(zip_, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) zip_source_free(data);
  return Added(name, index, compress);
}

Status ZipWriter::Close() {
  if (!failure_.ok()) return failure_;
  if (zip_close(zip_) != 0) {
    failure_ = {StatusCode::kWriteFailed, zip_strerror(zip_)};
    return failure_;
  }
  // zip_close freed the handle on success, and nulling it stops the destructor from discarding the
  // finished file; after a failed close the handle stays for the destructor.
  zip_ = nullptr;
  return Status::Ok();
}

}  // namespace tamberlo::pack
