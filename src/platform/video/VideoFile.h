#pragma once
// One video file opened with libavformat and decoded with libavcodec, frames turned into RGBA
// with libswscale. Files come from outside (a downloaded promotion), so opening is narrow: local
// files only (no protocol may reach further, as playlists would), the usual container formats
// only, and a picture size within bounds.
#include <cstdint>
#include <memory>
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

class VideoFile {
 public:
  // The largest picture side accepted, in pixels.
  static constexpr int kMaxSide = 4096;

  // Opens `path` and reads its stream information; null with `error` set when it is not a video
  // we can play.
  static std::unique_ptr<VideoFile> Open(const std::string& path, std::string* error = nullptr);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  const VideoInfo& info() const { return info_; }

  // Decodes the next frame into `rgba` (width * height * 4 bytes, rows top first) and its time in
  // seconds. False at the end of the video or on a decoding error.
  bool NextFrame(std::vector<uint8_t>& rgba, double& seconds);
  // Goes back to the start; false when the file cannot seek.
  bool Rewind();

 private:
  VideoFile() = default;
  struct Av;
  std::unique_ptr<Av> av_;
  VideoInfo info_;
};

}  // namespace qb
