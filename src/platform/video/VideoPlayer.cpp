/*
 * Keeps a clock of unscaled time and decodes the file forward until the picture matches it. Play
 * opens the source on demand through Prepare, Update advances the clock and lets CatchUp decode up
 * to it, and the end either stops playback or rewinds. The clock, the file position and the
 * one-frame lookahead belong together, so code that rewinds or replaces the file also drops the
 * lookahead.
 */
#include "platform/video/VideoPlayer.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace qb {

VideoPlayer::VideoPlayer() : targetTexture(Texture::FromPixels(1, 1, {0, 0, 0, 255})) {}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetUrl(std::string path) {
  url_ = std::move(path);
  file_.reset();
  failed_ = false;
  playing_ = false;
  time_ = 0;
  haveNext_ = false;
  if (playOnAwake && isActiveAndEnabled()) Play();
}

bool VideoPlayer::DecodesEveryFrame() const {
  switch (decode) {
    case VideoDecode::EveryFrame:
      return true;
    case VideoDecode::FirstFrameOnly:
      return false;
    case VideoDecode::Auto:
      break;
  }
  RenderSystem* rs = RenderSystem::Current();
  return rs && !rs->renderer().IsNull();
}

bool VideoPlayer::Prepare() {
  if (file_) return true;
  // A source that failed is not opened again, so repeated Play calls log the error once; SetUrl
  // clears the mark.
  if (failed_) return false;
  if (url_.empty()) {
    Log::Info("video: nothing to play (no source)");
    return false;
  }
  std::string error;
  file_ = VideoFile::Open(url_, &error);
  if (!file_) {
    failed_ = true;
    Log::Errorf("video: cannot play {}: {}", url_, error);
    return false;
  }
  info_ = file_->info();
  Log::Infof("video: {} is {}x{}, {:.2f} s of {}", url_, info_.width, info_.height, info_.durationSeconds, info_.codec);
  // The first picture at once, so the slot shows the video before it has run a frame.
  std::vector<uint8_t> rgba;
  double at = 0;
  if (file_->NextFrame(rgba, at)) {
    ++framesDecoded_;
    Show(rgba);
  }
  haveNext_ = false;
  return true;
}

void VideoPlayer::Show(const std::vector<uint8_t>& rgba) {
  // The buffer must fit the stated size exactly: 640x360 needs 921600 bytes, and anything else
  // leaves the texture alone.
  if (static_cast<int>(rgba.size()) == info_.width * info_.height * 4)
    targetTexture->SetPixels(info_.width, info_.height, rgba);
}

void VideoPlayer::Play() {
  if (!Prepare()) return;
  playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
  haveNext_ = false;
  if (file_) file_->Rewind();
}

void VideoPlayer::OnEnable() {
  if (playOnAwake && !url_.empty() && !playing_) Play();
}

void VideoPlayer::OnDisable() { playing_ = false; }

// Decodes all frames that are due but uploads only the newest. With time_ at 0.10 and frames at
// 0.04, 0.08 and 0.12, it shows 0.08 and keeps 0.12 in next_ for a later Update.
bool VideoPlayer::CatchUp() {
  std::vector<uint8_t> latest;
  bool got = false;
  for (;;) {
    if (!haveNext_) {
      if (!file_->NextFrame(next_, nextFrameAt_)) break;
      ++framesDecoded_;
      haveNext_ = true;
    }
    if (nextFrameAt_ > time_) {
      if (got) Show(latest);
      return true;
    }
    latest.swap(next_);
    got = true;
    haveNext_ = false;
  }
  if (got) Show(latest);
  return false;
}

void VideoPlayer::Update() {
  if (!playing_ || !file_) return;
  time_ += Time::unscaledDeltaTime();
  double length = info_.durationSeconds;
  bool atEnd = false;
  if (DecodesEveryFrame()) {
    // The last picture stays up until the video's stated length has passed.
    atEnd = !CatchUp() && (length <= 0 || time_ >= length);
  } else {
    // Without decoding, the stated length is the only sign of the end, so a file that states none
    // keeps playing.
    atEnd = length > 0 && time_ >= length;
  }
  if (!atEnd) return;
  if (!isLooping) {
    playing_ = false;
    return;
  }
  ++loops_;
  // Carries the overshoot into the next round so loops do not drift: 10.02 s into a 10 s video
  // becomes 0.02.
  time_ = length > 0 ? std::fmod(time_, length) : 0;
  haveNext_ = false;
  if (!file_->Rewind()) {
    Log::Errorf("video: {} cannot go back to its start; it stops", url_);
    playing_ = false;
  }
}

}  // namespace qb
