#pragma once
// Test videos made with the ffmpeg command line, offline, into a temporary folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/VideoFile.h"
#include "support/Tools.h"

namespace qb::test {

// Runs a program with exactly these arguments (no shell) and returns whether it exited with 0.
inline bool RunProgram(const std::vector<std::string>& args) { return quembly::test::RunTool(args) == 0; }

// A test pattern of `size` ("160x120") at `rate` frames a second for `seconds`, H.264 in MP4.
inline bool MakeTestVideo(const std::string& path, const std::string& size = "160x120", int rate = 10,
                          int seconds = 2) {
  return RunProgram({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                     "testsrc=size=" + size + ":rate=" + std::to_string(rate), "-t", std::to_string(seconds), "-c:v",
                     "libx264", "-pix_fmt", "yuv420p", path}) &&
         std::filesystem::exists(path);
}

// Videos decode through `module` while this lives, then through the module beside the program again.
class ScopedDecoderModule {
 public:
  explicit ScopedDecoderModule(SharedModule& module) { VideoFile::UseDecoderModule(&module); }
  ~ScopedDecoderModule() { VideoFile::UseDecoderModule(nullptr); }
  ScopedDecoderModule(const ScopedDecoderModule&) = delete;
  ScopedDecoderModule& operator=(const ScopedDecoderModule&) = delete;
};

}  // namespace qb::test
