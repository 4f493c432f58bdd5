// The video module: one file opened with libavformat, decoded with libavcodec, frames turned into
// RGBA with libswscale. Files come from outside (a downloaded promotion), so opening is narrow: local
// files only (no protocol may reach further, as playlists would), the usual container formats only,
// and a picture size within bounds. Built as a library of its own, loaded by the game on first need.
#include <cmath>
#include <memory>
#include <type_traits>

#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace qb {
namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

// Containers a promotion video comes in; anything else (playlists, image sequences, raw streams
// that reach other files) is refused.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi";

struct Av {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  int stream = -1;
  bool drained = false;  // the demuxer is at its end and the decoder has been flushed

  ~Av() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

class LibavVideoDecoder final : public VideoDecoder {
 public:
  static std::unique_ptr<LibavVideoDecoder> Open(const std::string& path, std::string& error);
  const VideoInfo& info() const override { return info_; }
  bool NextFrame(std::vector<uint8_t>& rgba, double& seconds) override;
  bool Rewind() override;

 private:
  Av av_;
  VideoInfo info_;
};

std::unique_ptr<LibavVideoDecoder> LibavVideoDecoder::Open(const std::string& path, std::string& error) {
  auto fail = [&error](std::string why) -> std::unique_ptr<LibavVideoDecoder> {
    error = std::move(why);
    return nullptr;
  };
  auto file = std::make_unique<LibavVideoDecoder>();
  Av& av = file->av_;

  av.format = avformat_alloc_context();
  if (!av.format) return fail("out of memory");
  av.format->format_whitelist = av_strdup(kFormats);
  av.format->protocol_whitelist = av_strdup("file");
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int rc = avformat_open_input(&av.format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) {
    av.format = nullptr;  // freed by the failed open
    return fail("cannot open: " + AvError(rc));
  }
  rc = avformat_find_stream_info(av.format, nullptr);
  if (rc < 0) return fail("no stream information: " + AvError(rc));
  const AVCodec* decoder = nullptr;
  av.stream = av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (av.stream < 0 || !decoder) return fail("no video stream that can be decoded");
  AVStream* stream = av.format->streams[av.stream];
  const AVCodecParameters* par = stream->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide)
    return fail("picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) + " out of bounds");

  av.codec = avcodec_alloc_context3(decoder);
  if (!av.codec) return fail("out of memory");
  rc = avcodec_parameters_to_context(av.codec, par);
  if (rc >= 0) rc = avcodec_open2(av.codec, decoder, nullptr);
  if (rc < 0) return fail("cannot start the decoder: " + AvError(rc));
  av.packet = av_packet_alloc();
  av.frame = av_frame_alloc();
  if (!av.packet || !av.frame) return fail("out of memory");

  VideoInfo& info = file->info_;
  info.width = par->width;
  info.height = par->height;
  info.codec = decoder->name;
  if (stream->duration > 0) {
    info.durationSeconds = stream->duration * av_q2d(stream->time_base);
  } else if (av.format->duration > 0) {
    info.durationSeconds = static_cast<double>(av.format->duration) / AV_TIME_BASE;
  }
  AVRational rate = av_guess_frame_rate(av.format, stream, nullptr);
  if (rate.num > 0 && rate.den > 0) info.frameRate = av_q2d(rate);
  return file;
}

bool LibavVideoDecoder::NextFrame(std::vector<uint8_t>& rgba, double& seconds) {
  Av& av = av_;
  for (;;) {
    int rc = avcodec_receive_frame(av.codec, av.frame);
    if (rc == 0) break;
    if (rc == AVERROR_EOF) return false;
    if (rc != AVERROR(EAGAIN)) return false;
    if (av.drained) return false;
    // The decoder wants more: the next packet of our stream, or the flush at the end.
    for (;;) {
      rc = av_read_frame(av.format, av.packet);
      if (rc < 0) {
        av.drained = true;
        avcodec_send_packet(av.codec, nullptr);
        break;
      }
      bool ours = av.packet->stream_index == av.stream;
      if (ours) rc = avcodec_send_packet(av.codec, av.packet);
      av_packet_unref(av.packet);
      if (ours) {
        if (rc < 0 && rc != AVERROR(EAGAIN)) return false;
        break;
      }
    }
  }
  AVFrame* f = av.frame;
  if (f->width != info_.width || f->height != info_.height) {
    av_frame_unref(f);
    return false;  // a stream that changes size midway is not one we play
  }
  av.scaler = sws_getCachedContext(av.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                   f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!av.scaler) {
    av_frame_unref(f);
    return false;
  }
  rgba.resize(static_cast<std::size_t>(f->width) * f->height * 4);
  uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {f->width * 4, 0, 0, 0};
  sws_scale(av.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
  AVStream* stream = av.format->streams[av.stream];
  int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
  double start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(stream->time_base) : 0;
  seconds = pts != AV_NOPTS_VALUE ? pts * av_q2d(stream->time_base) - start : 0;
  av_frame_unref(f);
  return true;
}

bool LibavVideoDecoder::Rewind() {
  Av& av = av_;
  int rc = av_seek_frame(av.format, av.stream, 0, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) rc = avformat_seek_file(av.format, -1, INT64_MIN, 0, 0, 0);
  if (rc < 0) return false;
  avcodec_flush_buffers(av.codec);
  av.drained = false;
  return true;
}

}  // namespace
}  // namespace qb

extern "C" __attribute__((visibility("default"))) qb::VideoDecoder* quembly_open_video_decoder(const std::string& path, std::string& error) {
  return qb::LibavVideoDecoder::Open(path, error).release();
}
static_assert(std::is_same_v<decltype(&quembly_open_video_decoder), qb::OpenVideoDecoderFn>);
