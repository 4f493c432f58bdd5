#pragma once
// Plays a video file into a texture, looping by default: show `targetTexture` in a RawImage (or on
// a material) and set the source with SetUrl. Time runs in real (unscaled) time, as video does.
//
// Where nothing is drawn (headless runs: no RenderSystem, or one on the null renderer) the player
// opens and checks the file — duration, picture size — and keeps time, but decodes only the first
// frame. A file that cannot be played is logged and leaves the texture as it was.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/video/VideoFile.h"

namespace qb {

class Texture;

enum class VideoDecode {
  Auto,  // every frame where frames are drawn, else the first only
  EveryFrame,
  FirstFrameOnly,
};

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  bool playOnAwake = true;  // play as soon as there is a source and the player is enabled
  bool isLooping = true;
  VideoDecode decode = VideoDecode::Auto;
  // The picture; made with the player (a black pixel) and kept, so it can be handed out at once.
  std::shared_ptr<Texture> targetTexture;

  // The file to play. With playOnAwake on an enabled player, starts playing it.
  void SetUrl(std::string path);
  const std::string& url() const { return url_; }

  // Opens the source if needed and plays from where it stands. Logged and ignored without a source
  // or when the file cannot be played.
  void Play();
  void Pause();
  // Stops and goes back to the start.
  void Stop();

  bool isPlaying() const { return playing_; }
  // The file is open and its facts known.
  bool isPrepared() const { return file_ != nullptr; }
  const VideoInfo& info() const { return info_; }
  // Seconds into the video.
  double time() const { return time_; }
  long long framesDecoded() const { return framesDecoded_; }
  int loops() const { return loops_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Prepare();
  bool DecodesEveryFrame() const;
  // Decodes up to the frame shown at time_; false at the end of the file.
  bool CatchUp();
  void Show(const std::vector<uint8_t>& rgba);

  std::string url_;
  std::unique_ptr<VideoFile> file_;
  VideoInfo info_;
  bool playing_ = false;
  bool failed_ = false;  // the current source cannot be played
  double time_ = 0;
  double nextFrameAt_ = 0;
  bool haveNext_ = false;
  std::vector<uint8_t> next_;
  long long framesDecoded_ = 0;
  int loops_ = 0;
};

}  // namespace qb
