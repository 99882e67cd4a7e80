// Which reader takes a file: one row per reader with a sniff step that looks
// at the file's first bytes, read once, and the rule shared by whole and
// row-by-row decoding: the readers whose sniff accepts the file are opened in
// the table's order, and the first that opens decides.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "convert/reader.h"
#include "convert/status.h"

namespace tamberlo::kit {

struct ReaderEntry {
  const char* name;  // "JPEG": the format as a refusal names it
  // The file name extensions its files usually carry, lower case and
  // space-separated (what the desktop tool's open dialog offers).
  const char* extensions;
  // Its media types, space-separated (what the desktop entry's MimeType
  // and the AppStream data's provided media types list).
  const char* mime_types;
  bool (*sniff)(const FileHead& head);
  std::unique_ptr<Reader> (*make)();
};

// The readers, in the order they are tried. Photo CD, whose signature lies
// deep in the file, is the last and weakest.
std::span<const ReaderEntry> ReaderTable();

// Reads path's first bytes. Fails (kNotAFile) when path names no regular
// file, saying what it is instead: missing, a directory, a device, a pipe.
Status ReadHead(const std::string& path, FileHead& head);

// The failure of a decoding that ran out of memory.
Status OutOfMemory();

// The readers one file is tried with, and the verdict of the open step.
class ReaderChoice {
 public:
  // The readers of the table whose sniff accepts the file, made fresh and
  // named after their rows (the name their failures give the format).
  // Fails when the path is no regular file, or when no reader knows the
  // first bytes (kUnknownFormat, naming the format when it is recognisable).
  Status Sniff(const std::string& path);
  // Given readers instead (null entries skipped), without a sniff step.
  void Use(std::span<Reader* const> readers);

  // Opens the readers in turn: one whose open step fails is reset and the
  // next tried; the first that opens is returned. Null when none opens;
  // failure() then says why.
  Reader* Open(const std::string& path, KitImage* target);

  const Status& failure() const { return failure_; }

 private:
  std::vector<std::unique_ptr<Reader>> owned_;
  std::vector<Reader*> readers_;
  Status failure_;
};

}  // namespace tamberlo::kit
