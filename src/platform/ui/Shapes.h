#pragma once
// Sprites drawn in code for the game's art, so no binary art ships: white shapes with antialiased
// edges (tint them with the Image's colour), straight alpha, premultiplied when they become
// textures. Each call with the same parameters returns the same sprite (made once, kept for the
// life of the process); its pixels are painted when it is first shown or read (Texture::Painted),
// so a shape never shown costs no picture. Sizes are texture pixels. Any thread may ask for them
// (a scene's preparation does); let the last reference to a sprite go on the main thread, as with
// any texture.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Sdf.h"

namespace qb {

struct RoundedRectDef {
  float radius = 32;            // corner radius, pixels of the texture
  float border = 0;             // > 0: a band this thick around the edge in borderColor
  Color fill = Color::white();  // alpha 0 with a border: an outline only
  Color borderColor = Color::white();
};

namespace Shapes {

// A filled circle.
std::shared_ptr<Sprite> Disc(int diameter = 128);
// A circle outline `thickness` pixels wide (the countdown ring, a selection ring).
std::shared_ptr<Sprite> Ring(int diameter = 256, float thickness = 24);
// A rounded rectangle as a nine-slice sprite (its borders cover the corners), for panels and
// buttons of any size: use it with Image::Type::Sliced.
std::shared_ptr<Sprite> RoundedRect(const RoundedRectDef& def = {});
inline std::shared_ptr<Sprite> RoundedRect(float radius, float border = 0) {
  RoundedRectDef def;
  def.radius = radius;
  def.border = border;
  return RoundedRect(def);
}
// A five-pointed star, point up; `innerRatio` is the inner radius over the outer one.
std::shared_ptr<Sprite> Star(int size = 128, float innerRatio = 0.45f);
// A soft round glow: opaque in the middle, fading to nothing at the edge.
std::shared_ptr<Sprite> Glow(int size = 128);
// A white square sprite `size` pixels wide whose shape is `distance`: signed, negative inside,
// over the unit square with y down, in units of the sprite's width (the game's pictograms are
// drawn this way). Cached by `key` and size, so one key must always mean one shape.
std::shared_ptr<Sprite> Drawn(const std::string& key, int size, const std::function<float(sdf::P)>& distance);

}  // namespace Shapes
}  // namespace qb
