#pragma once
// The game's own cross-promotion panel: when it starts it asks the maker's server what to promote
// for this game, downloads a picture or a video of it into the data folder, shows it, and makes
// the panel and a second button open the promoted app's store link. Nothing calls it; it runs by
// itself each time its scene is loaded.
//
// The reply, the addresses in it and the downloaded bytes are outside input: the reply is size-
// and depth-checked before it is parsed, the addresses go only to the HTTP client (http and https)
// and to the device's address opener, and the media are written only to the two fixed files.
#include <nlohmann/json.hpp>

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/video/VideoPlayer.h"

namespace quembly {

class CustomAds : public qb::Component {
 public:
  // Fields in the game's declaration order; set by the scene.
  qb::Ref<qb::GameObject> custom_ad;      // the panel, with a Button
  qb::Ref<qb::GameObject> download_butn;  // a second control, with a Button
  qb::Ref<qb::VideoPlayer> video_player;
  qb::Ref<qb::GameObject> Image;  // the picture slot, with an Image
  qb::Ref<qb::GameObject> Video;  // the video slot

  // The files the media land in, below the data folder; overwritten on every run.
  static constexpr const char* kVideoFile = "/videoFile.mp4";
  static constexpr const char* kImageFile = "/imageFile.jpg";
  // The server's path below the promotion base address.
  static constexpr const char* kRequestPath = "/UnityApp/getUnityAds.php";

  void Start() override;

  qb::Routine Download_Custom_Ad_Data();
  // Both buttons' action: opens "unity_ads"[0]."preview_store_link" of the kept reply.
  void OpenStoreLink();

  // The reply that filled the panel (null before one has been parsed).
  const nlohmann::json& reply() const { return reply_; }
  // Whether the routine is still at work.
  bool downloading() const { return IsRoutineRunning(routine_); }

 private:
  nlohmann::json reply_;
  qb::RoutineId routine_ = 0;
};

}  // namespace quembly
