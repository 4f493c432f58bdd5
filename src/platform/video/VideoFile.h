#pragma once
// One video file, opened and decoded by the video module (libavformat, libavcodec and libswscale
// behind it), which is loaded beside the program the first time a video is opened and kept. Without
// the module every video fails to open as a broken file does, and its player shows its picture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/VideoDecoder.h"

namespace qb {

class SharedModule;

class VideoFile {
 public:
  // The largest picture side accepted, in pixels.
  static constexpr int kMaxSide = VideoDecoder::kMaxSide;

  // Opens `path` and reads its stream information; null with `error` set when it is not a video
  // we can play, or when the video module cannot be loaded.
  static std::unique_ptr<VideoFile> Open(const std::string& path, std::string* error = nullptr);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Starts loading the video module on a thread, for a video that is on its way (the module and
  // what it links take tens of milliseconds to load); Open waits for the rest.
  static void PrepareDecoder();

  // Where videos are decoded from from now on: `module` (a test's), or null for the module beside
  // the program. The module given must outlive every video opened through it.
  static void UseDecoderModule(SharedModule* module);

  const VideoInfo& info() const { return decoder_->info(); }

  // Decodes the next frame into `rgba` (width * height * 4 bytes, rows top first) and its time in
  // seconds. False at the end of the video or on a decoding error.
  bool NextFrame(std::vector<uint8_t>& rgba, double& seconds);
  // Goes back to the start; false when the file cannot seek.
  bool Rewind();

 private:
  explicit VideoFile(std::unique_ptr<VideoDecoder> decoder) : decoder_(std::move(decoder)) {}
  std::unique_ptr<VideoDecoder> decoder_;
};

}  // namespace qb
