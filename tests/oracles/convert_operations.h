// The conversion kit's ten fixed operations, one per output format with its
// own few settings, each answering with a result code. No shipped binary
// calls them (the command line's convert goes through kit::ConvertFile with
// the format table's settings); the tests hold ConvertFile and the writers
// to them. Declared in the kit's namespace, where those tests live.
#pragma once

#include "convert/kit.h"

namespace tamberlo::kit {

// Each is ConvertFile for its format with the settings given (the rest at
// their defaults). Null or empty paths are "not given" (-7); so is a PNG
// depth other than 24.
ResultCode ConvertToJpeg(const char* source, const char* destination, int grey, int quality,
                         int optimise, int smoothing);
ResultCode ConvertToPng(const char* source, const char* destination, int depth);
ResultCode ConvertToBmp(const char* source, const char* destination);
ResultCode ConvertToTiff(const char* source, const char* destination, int grey);
ResultCode ConvertToPpm(const char* source, const char* destination, int raw);
ResultCode ConvertToPgm(const char* source, const char* destination, int raw);
ResultCode ConvertToPbm(const char* source, const char* destination);
ResultCode ConvertToPcx(const char* source, const char* destination);
ResultCode ConvertToPic(const char* source, const char* destination);
ResultCode ConvertToSgi(const char* source, const char* destination);

}  // namespace tamberlo::kit
