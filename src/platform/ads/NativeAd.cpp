/*
 * Serves a native ad's texts and pictures and tracks which game objects stand for its parts.
 * Pictures are made on the first request and kept, so later calls return the same textures. The
 * first successful registration that finds a running network has the ad watched for clicks;
 * HitTest then maps a pointer position to a part, and Clicked counts it. The destructor depends on
 * the drawn flag that the picture getters set.
 */
#include "platform/ads/NativeAd.h"

#include "platform/ads/AdNetwork.h"
#include "platform/ads/internal/CreativeArt.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace qb {
namespace {

constexpr int kIconSize = 128;
constexpr int kAdChoicesSize = 48;
constexpr int kImageWidth = 600, kImageHeight = 314;

// Count is the number of parts and not a part itself; its case falls through to the "?" at the
// end.
const char* PartName(NativeAd::Part part) {
  switch (part) {
    case NativeAd::Part::Headline:
      return "headline";
    case NativeAd::Part::Body:
      return "body";
    case NativeAd::Part::Icon:
      return "icon";
    case NativeAd::Part::AdChoicesLogo:
      return "ad-choices logo";
    case NativeAd::Part::CallToAction:
      return "call to action";
    case NativeAd::Part::Count:
      break;
  }
  return "?";
}

// Scales the colour channels and leaves alpha alone, so the result is as opaque as the input.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

NativeAdAssets NativeAdAssets::Sample(const std::string& adUnitId) {
  NativeAdAssets a;
  a.headline = "Sample ad";
  a.body = "A sample ad from the Quembly test network.";
  a.callToAction = "Install";
  a.advertiser = "Quembly Ads";
  a.icon = true;
  a.adChoicesLogo = true;
  a.imageCount = 1;
  a.color = ads_detail::PaletteColor(adUnitId);
  return a;
}

NativeAd::NativeAd(NativeAdAssets assets) : assets_(std::move(assets)) {}

NativeAd::~NativeAd() {
  // The last holder may be the network's thread; textures go back to the renderer on the main one.
  if (!drawn_) return;
  // On the main thread, or with no network, nothing is handed over and the members let go of their
  // textures as the destructor ends.
  AdNetwork* net = AdNetwork::Current();
  if (net && !net->OnMainThread()) {
    // Moved out of the members, so that this thread does not hold the textures any more once the
    // network has taken them.
    std::vector<std::shared_ptr<Texture>> textures = std::move(images_);
    if (icon_) textures.push_back(std::move(icon_));
    if (adChoices_) textures.push_back(std::move(adChoices_));
    net->ReleaseOnMainThread(std::move(textures));
  }
}

std::shared_ptr<Texture> NativeAd::GetIconTexture() const {
  if (!assets_.icon) return nullptr;
  if (!icon_) {
    // Tells the destructor that there may be textures to give back.
    drawn_ = true;
    AdNetwork* net = AdNetwork::Current();
    if (net) {
      icon_ = net->art().Panel(kIconSize, kIconSize, Darker(assets_.color, 0.8f), Color::white(), {"Ad"}, 56);
    } else {
      // Without a network there is no art to draw with, so a plain colour stands in, and it is
      // kept even if a network starts later. The casts cut fractions off (0.5 * 255 = 127.5
      // becomes 127) and need channels from 0 to 1.
      icon_ = Texture::Solid(static_cast<uint8_t>(assets_.color.r * 255), static_cast<uint8_t>(assets_.color.g * 255),
                             static_cast<uint8_t>(assets_.color.b * 255));
    }
  }
  return icon_;
}

std::shared_ptr<Texture> NativeAd::GetAdChoicesLogoTexture() const {
  if (!assets_.adChoicesLogo) return nullptr;
  if (!adChoices_) {
    drawn_ = true;
    AdNetwork* net = AdNetwork::Current();
    if (net) {
      adChoices_ =
          net->art().Panel(kAdChoicesSize, kAdChoicesSize, Color::Hex(0xf2f2f2), Color::Hex(0x3a8fd9), {"i"}, 34);
    } else {
      adChoices_ = Texture::Solid(242, 242, 242);
    }
  }
  return adChoices_;
}

std::vector<std::shared_ptr<Texture>> NativeAd::GetImageTextures() const {
  // An image count of zero or less leaves the list empty and the drawn flag untouched.
  if (images_.empty() && assets_.imageCount > 0) {
    drawn_ = true;
    AdNetwork* net = AdNetwork::Current();
    for (int i = 0; i < assets_.imageCount; ++i) {
      if (net) {
        images_.push_back(net->art().Panel(kImageWidth, kImageHeight, assets_.color, Color::white(),
                                           {"Sample ad", assets_.advertiser.value_or("")}, 48));
      } else {
        images_.push_back(Texture::Solid(static_cast<uint8_t>(assets_.color.r * 255),
                                         static_cast<uint8_t>(assets_.color.g * 255),
                                         static_cast<uint8_t>(assets_.color.b * 255)));
      }
    }
  }
  // The caller gets its own list, but the textures in it are shared with the ad.
  return images_;
}

bool NativeAd::Register(Part part, GameObject* object) {
  // A refused object changes nothing: whatever was registered for the part before stays.
  if (!object || object->destroyed() || !object->GetComponent<Graphic>()) return false;
  // Replaces any earlier object for this part. One object may stand for several parts.
  registered_[static_cast<int>(part)] = object;
  // Clicks are watched for ads held by a shared_ptr (as the network hands them out).
  if (!watched_) {
    AdNetwork* net = AdNetwork::Current();
    // Without a network or a shared owner the flag stays false, so the next registration tries
    // again; once it is set, the ad is not handed over twice.
    if (std::shared_ptr<NativeAd> self = weak_from_this().lock(); net && self) {
      net->WatchNativeAd(self);
      watched_ = true;
    }
  }
  return true;
}

bool NativeAd::RegisterHeadlineTextGameObject(GameObject* o) { return Register(Part::Headline, o); }
bool NativeAd::RegisterBodyTextGameObject(GameObject* o) { return Register(Part::Body, o); }
bool NativeAd::RegisterIconImageGameObject(GameObject* o) { return Register(Part::Icon, o); }
bool NativeAd::RegisterAdChoicesLogoGameObject(GameObject* o) { return Register(Part::AdChoicesLogo, o); }
bool NativeAd::RegisterCallToActionGameObject(GameObject* o) { return Register(Part::CallToAction, o); }

GameObject* NativeAd::Registered(Part part) const { return registered_[static_cast<int>(part)].get(); }

// Parts are tried in enum order, so where two registered objects overlap the earlier part takes
// the click: the headline wins over the body.
std::optional<NativeAd::Part> NativeAd::HitTest(Vector2 p) const {
  for (int i = 0; i < static_cast<int>(Part::Count); ++i) {
    GameObject* go = registered_[i].get();
    // Parts with no object, a destroyed one or an inactive one cannot be hit.
    if (!go || !go->activeInHierarchy()) continue;
    RectSpace space = RectTransform::SpaceOf(go);
    Rect2D r = space.ToScreen(space.rect);
    // Edges count as inside: with x = 100 and width = 50, both 100 and 150 hit.
    if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height) return static_cast<Part>(i);
  }
  return std::nullopt;
}

void NativeAd::Clicked(Part part) {
  ++clicks_;
  Log::Infof("ad network: native ad clicked on its {}", PartName(part));
}

}  // namespace qb
