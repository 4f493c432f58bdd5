#pragma once
// The game's pictograms, drawn in code on a square (white; tint them with the Image's colour).
// Each icon and size is made once and kept, as the platform's shapes are.
#include <memory>

#include "platform/render/Sprite.h"

namespace quembly::content {

enum class Icon {
  Play,  // a triangle pointing right
  Gear,  // settings
  SpeakerOn,
  SpeakerOff,
  Vibration,
  Lock,
  Check,
  Arrow,  // pointing right
  Close,  // an X
  Share,
  Home,
  Shirt,  // skins
};

// A simple pictogram on a square `size` pixels wide.
std::shared_ptr<qb::Sprite> IconSprite(Icon icon, int size = 128);

const char* IconName(Icon icon);

}  // namespace quembly::content
