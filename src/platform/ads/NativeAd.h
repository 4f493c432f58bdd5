#pragma once
// A native ad: parts the game lays out itself — headline, body, icon, images, call to action,
// advertiser and the ad-choices logo — each of which may be missing. The game shows a part in
// one of its own UI objects and registers that object with the ad as showing that part; a
// registered object then counts the player's clicks as clicks on the ad.
//
// The network makes native ads (on its thread) and hands them out through AdLoader; tests and
// tools may make their own from NativeAdAssets. Texts may be read from any thread; textures and
// registrations are main-thread calls (the pictures are drawn on first use).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb {

class GameObject;
class Texture;

// What a native ad carries. A picture part is drawn as a panel of `color` with "Sample ad" text.
struct NativeAdAssets {
  std::optional<std::string> headline;
  std::optional<std::string> body;
  std::optional<std::string> callToAction;
  std::optional<std::string> advertiser;
  bool icon = true;
  bool adChoicesLogo = true;
  int imageCount = 1;
  Color color = Color::Hex(0x3f7fd9);

  // A complete sample ad for `adUnitId`.
  static NativeAdAssets Sample(const std::string& adUnitId);
};

class NativeAd : public std::enable_shared_from_this<NativeAd> {
 public:
  explicit NativeAd(NativeAdAssets assets);
  ~NativeAd();
  NativeAd(const NativeAd&) = delete;
  NativeAd& operator=(const NativeAd&) = delete;

  std::optional<std::string> GetHeadlineText() const { return assets_.headline; }
  std::optional<std::string> GetBodyText() const { return assets_.body; }
  std::optional<std::string> GetCallToActionText() const { return assets_.callToAction; }
  std::optional<std::string> GetAdvertiserText() const { return assets_.advertiser; }

  // Null when the ad has no such part.
  std::shared_ptr<Texture> GetIconTexture() const;
  std::shared_ptr<Texture> GetAdChoicesLogoTexture() const;
  // Empty when the ad has no images.
  std::vector<std::shared_ptr<Texture>> GetImageTextures() const;

  // Each answers whether the object now stands for that part: it must be a live object with a UI
  // graphic (something the pointer can hit). The call to action may be registered without the ad
  // having a call-to-action text.
  bool RegisterHeadlineTextGameObject(GameObject* object);
  bool RegisterBodyTextGameObject(GameObject* object);
  bool RegisterIconImageGameObject(GameObject* object);
  bool RegisterAdChoicesLogoGameObject(GameObject* object);
  bool RegisterCallToActionGameObject(GameObject* object);

  enum class Part { Headline, Body, Icon, AdChoicesLogo, CallToAction, Count };
  // The object registered for a part (empty when none, or once it is destroyed).
  GameObject* Registered(Part part) const;
  // Clicks the player made on registered objects.
  int clicks() const { return clicks_; }

 private:
  friend class AdNetwork;
  bool Register(Part part, GameObject* object);
  // The part a press at `pointer` (screen pixels, bottom-left) lands on, if any.
  std::optional<Part> HitTest(Vector2 pointer) const;
  void Clicked(Part part);

  NativeAdAssets assets_;
  mutable std::shared_ptr<Texture> icon_, adChoices_;
  mutable std::vector<std::shared_ptr<Texture>> images_;
  mutable bool drawn_ = false;
  Ref<GameObject> registered_[static_cast<int>(Part::Count)];
  bool watched_ = false;
  int clicks_ = 0;
};

}  // namespace qb
