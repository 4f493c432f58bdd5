// The web build decodes no video: the page carries no video decoder, and every player of a
// promotion falls back to its picture when a video cannot be opened.
#include "platform/video/VideoFile.h"

namespace qb {

std::unique_ptr<VideoFile> VideoFile::Open(const std::string& path, std::string* error) {
  if (error) *error = "no video decoding in the browser";
  return nullptr;
}

void VideoFile::UseDecoderModule(SharedModule*) {}

void VideoFile::PrepareDecoder() {}

VideoFile::~VideoFile() = default;

bool VideoFile::NextFrame(std::vector<uint8_t>&, double&) { return false; }

bool VideoFile::Rewind() { return false; }

}  // namespace qb
