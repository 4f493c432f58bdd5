/*
 * Finds the decoder's entry point by name in a shared module, opens the path through it, and
 * forwards later calls to the decoder it got.
 */
#include "platform/video/VideoFile.h"

#include <atomic>

#include "platform/engine/SharedModule.h"

namespace qb {
namespace {

std::atomic<SharedModule*> gModule{nullptr};

SharedModule& ProgramsModule() {
  static SharedModule module(SharedModule::BesideProgram(QUEMBLY_VIDEO_MODULE));
  return module;
}

// Asked anew on each open or prepare, so a changed override affects later opens only; a VideoFile
// already open keeps its decoder.
SharedModule& DecoderModule() {
  SharedModule* chosen = gModule.load();
  return chosen ? *chosen : ProgramsModule();
}

}  // namespace

void VideoFile::UseDecoderModule(SharedModule* module) { gModule = module; }

void VideoFile::PrepareDecoder() { DecoderModule().LoadSoon(); }

std::unique_ptr<VideoFile> VideoFile::Open(const std::string& path, std::string* error) {
  SharedModule& module = DecoderModule();
  std::string why;
  // `why` serves both steps: a failed lookup and a refused file each leave their reason in it.
  auto open = reinterpret_cast<OpenVideoDecoderFn>(module.Find(kOpenVideoDecoderSymbol, &why));
  if (!open) {
    if (error) *error = "no video decoding (" + why + ")";
    return nullptr;
  }
  std::unique_ptr<VideoDecoder> decoder(open(path, why));
  if (!decoder) {
    if (error) *error = std::move(why);
    return nullptr;
  }
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(decoder)));
}

VideoFile::~VideoFile() = default;

bool VideoFile::NextFrame(std::vector<uint8_t>& rgba, double& seconds) { return decoder_->NextFrame(rgba, seconds); }

bool VideoFile::Rewind() { return decoder_->Rewind(); }

}  // namespace qb
