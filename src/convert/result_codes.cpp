// The kit's result codes and what each one means.
#include "convert/kit.h"
#include "convert/writers.h"

namespace tamberlo::kit {

// The texts are fixed and ordered by result code; any other integer gets the default text instead
// of failing.
const char* ResultText(int code) {
  switch (code) {
    case kSuccess:
      return "converted; the destination file is complete";
    case kBadArguments:
      return "bad arguments: a path is missing or a setting is out of range "
             "(quality 1-100, smoothing 0-100, PNG depth 24); nothing was read or written";
    case kMissingSource:
      return "the source is not an existing file";
    case kUndecodable:
      return "the source could not be decoded: no reader knows its format, "
             "or its data are corrupt, truncated or too large";
    case kWriteFailed:
      return "the destination could not be written: it could not be created, "
             "the disk refused the data, or the format cannot hold this image";
    default:
      return "unknown result code";
  }
}

// Writers return this Status with the same text as the kWriteFailed code, so a write failure reads
// the same at both levels.
Status WriteFailed() { return {StatusCode::kWriteFailed, ResultText(kWriteFailed)}; }

}  // namespace tamberlo::kit
