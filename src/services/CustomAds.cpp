#include "services/CustomAds.h"

#include <stb_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "common/GameSettings.h"
#include "platform/device/Device.h"
#include "platform/engine/Application.h"
#include "platform/log/Log.h"
#include "platform/net/HttpSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoFile.h"
#include "services/PromotionReply.h"

namespace quembly {
namespace {

// The most of a reply written to the log; the rest is cut.
constexpr std::size_t kMaxLoggedReply = 4096;
// A picture larger than this on either side is not decoded (it would only cost memory).
constexpr int kMaxPictureSide = 4096;

// Outside text as one log line: control bytes written as \xNN, cut at kMaxLoggedReply.
std::string ForLog(const std::string& text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kMaxLoggedReply; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kMaxLoggedReply) out += "...";
  return out;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`. Whatever stood under the
// name before (a link to somewhere outside the data folder above all) is replaced, never written
// through, and a reader never sees half a file.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".part-XXXXXX";
  int fd = mkstemp(temp.data());  // a name of its own, made by us: O_CREAT | O_EXCL
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = (close(fd) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Decodes `bytes` into `texture` (which takes the picture's size). False, leaving the texture as
// it was, for bytes that are no picture or one too large.
bool DecodeInto(qb::Texture& texture, const std::string& bytes) {
  int w = 0, h = 0, channels = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  if (bytes.empty() || !stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
  qb::TextureDef straight;
  straight.premultiplyAlpha = false;
  std::shared_ptr<qb::Texture> decoded = qb::Texture::FromEncoded(bytes.data(), bytes.size(), straight);
  if (!decoded) return false;
  texture.SetPixels(decoded->width(), decoded->height(), decoded->pixels());
  return true;
}

}  // namespace

void CustomAds::Start() { routine_ = StartCoroutine("Download_Custom_Ad_Data", Download_Custom_Ad_Data()); }

qb::Routine CustomAds::Download_Custom_Ad_Data() {
  const std::string folder = qb::Application::persistentDataPath();
  const std::string videoPath = folder + kVideoFile;
  const std::string imagePath = folder + kImageFile;

  if (!qb::HttpSystem::Available()) co_return;
  qb::Device* device = qb::Device::Current();
  std::string package = device ? device->PackageIdentifier() : GameSettings::Current().packageIdentifier;
  std::shared_ptr<qb::HttpRequest> request =
      qb::HttpSystem::Client().PostForm(GameSettings::Current().promoBase + kRequestPath, {{"pkg_name", package}});
  co_await qb::WaitForRequest(request);
  // Offline: nothing shows and nothing is said. A reply past the client's size cap is no
  // connection problem, though: that one is worth a line.
  if (request->result().IsNetworkError()) {
    if (request->result().error == "body too large")
      qb::Log::Errorf("promotion: the reply cannot be read: it is larger than {} bytes",
                      qb::HttpSystem::Client().settings().maxBodyBytes);
    co_return;
  }

  // An error status is not told apart: its body is read like any reply.
  const std::string& body = request->result().body;
  PromotionReply read = ReadPromotionReply(body);
  if (!read.document) {
    qb::Log::Error(read.error);
    co_return;
  }
  reply_ = std::move(*read.document);
  qb::Log::Error(ForLog(body));
  if (!read.error.empty()) {
    qb::Log::Error(read.error);
    co_return;
  }
  const bool picture = read.picture;
  const std::string mediaUrl = read.mediaUrl;
  if (!picture) {
    qb::Log::Info(ForLog(mediaUrl));
    qb::VideoFile::PrepareDecoder();  // loads while the video downloads, not in the frame that opens it
  }

  std::shared_ptr<qb::HttpRequest> media = qb::HttpSystem::Client().GetBytes(mediaUrl);
  co_await qb::WaitForRequest(media);
  // Not checked: whatever arrived, nothing included, is what the panel gets.
  const std::string& bytes = media->result().body;

  if (picture) {
    if (!WriteFile(imagePath, bytes)) {
      qb::Log::Errorf("promotion: cannot write {}", imagePath);
      co_return;
    }
    auto texture = qb::Texture::FromPixels(140, 190, std::vector<uint8_t>(140 * 190 * 4, 255));
    std::string saved;
    if (!ReadFile(imagePath, saved)) {
      qb::Log::Errorf("promotion: cannot read {} back", imagePath);
      co_return;
    }
    DecodeInto(*texture, saved);
    auto sprite = std::make_shared<qb::Sprite>();
    sprite->texture = texture;
    sprite->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    sprite->pivot = {0, 0};
    if (qb::Image* image = Image ? Image->GetComponent<qb::Image>() : nullptr) image->sprite = sprite;
    Image->SetActive(true);
    Video->SetActive(false);
  } else {
    if (!WriteFile(videoPath, bytes)) {
      qb::Log::Errorf("promotion: cannot write {}", videoPath);
      co_return;
    }
    qb::Log::Info("File Saved!");
    if (video_player) video_player->SetUrl(videoPath);
    Video->SetActive(true);
    Image->SetActive(false);
  }
  custom_ad->SetActive(true);

  for (qb::GameObject* control : {custom_ad.get(), download_butn.get()}) {
    if (qb::Button* button = control ? control->GetComponent<qb::Button>() : nullptr) {
      button->onClick.RemoveAllListeners();
      qb::Ref<CustomAds> self(this);
      button->onClick.AddListener([self] {
        if (self) self->OpenStoreLink();
      });
    }
  }
}

void CustomAds::OpenStoreLink() {
  std::optional<std::string> link = PromotionStoreLink(reply_);
  if (!link) {
    qb::Log::Error("promotion: the reply has no \"preview_store_link\" to open");
    return;
  }
  if (qb::Device* device = qb::Device::Current()) device->OpenAddress(*link);
}

}  // namespace quembly
