// How the core reports a failure: a Status is a code with a one-line reason,
// and a Result<T> is either a value or the Status saying why there is none.
// The conversion kit (loading, row reading, writers), the intake, the export
// run, its name templates, manifests, stitching and join all answer with
// these. The bitmap object keeps its own last-error text; integer result
// codes remain only on the kit's conversion operations (kit.h), and exit
// codes belong to the command line's commands.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tamberlo {

enum class StatusCode {
  kOk,
  kBadArguments,   // the caller asked for something impossible
  kNotAFile,       // missing, a directory, a device or a pipe
  kUnknownFormat,  // no reader knows the content
  kUnsupported,    // a known format in a variant no reader decodes
  kCorrupt,        // truncated or damaged data
  kTooLarge,       // over a limit of the kit
  kWriteFailed,    // the destination could not be written
  kFailed,         // anything else (no temporary folder, no memory, ...)
};

class Status {
 public:
  Status() = default;  // success
  Status(StatusCode code, std::string reason) : code_(code), reason_(std::move(reason)) {}

  static Status Ok() { return {}; }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  // One line, no final full stop; empty on success.
  const std::string& reason() const { return reason_; }

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string reason_;
};

// A value, or the Status of the failure that left none.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Status status) : status_(std::move(status)) {}

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace tamberlo
