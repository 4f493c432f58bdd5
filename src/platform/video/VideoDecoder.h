#pragma once
// What the video module hands the game: one opened file's decoder. The module is built on its own
// (libavformat, libavcodec and libswscale link into it, not into the game) and is loaded the first
// time a video is opened; VideoFile is the game's side of it.
#include <cstdint>
#include <string>
#include <vector>

namespace qb {

struct VideoInfo {
  double durationSeconds = 0;  // 0 when the file does not say
  int width = 0;
  int height = 0;
  double frameRate = 0;  // frames a second; 0 when unknown
  std::string codec;
};

class VideoDecoder {
 public:
  // The largest picture side accepted, in pixels.
  static constexpr int kMaxSide = 4096;

  virtual ~VideoDecoder() = default;
  virtual const VideoInfo& info() const = 0;
  // As VideoFile's.
  virtual bool NextFrame(std::vector<uint8_t>& rgba, double& seconds) = 0;
  virtual bool Rewind() = 0;
};

// The module's one entry point: opens `path` (a local file) and reads its stream information, or
// returns null with `error` set when it is not a video we can play. The caller owns the decoder.
using OpenVideoDecoderFn = VideoDecoder* (*)(const std::string& path, std::string& error);
inline constexpr const char* kOpenVideoDecoderSymbol = "quembly_open_video_decoder";

}  // namespace qb
