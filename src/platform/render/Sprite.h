#pragma once
// A sprite: a rectangle of a texture with a pivot, shared by UI images and world sprites.
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Texture.h"

namespace qb {

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect2D rect;                // pixels of the texture, origin top-left
  Vector2 pivot{0.5f, 0.5f};  // 0..1 of the rect, origin bottom-left
  float pixelsPerUnit = 100;  // world size of a world sprite = rect size / pixelsPerUnit
  // Nine-slice borders in pixels (left, bottom, right, top); zero = stretched whole.
  Vector4 border{};

  // The whole texture as one sprite.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = {},
                                             float pixelsPerUnit = 100) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
  }
  // UV rectangle of `rect` in the texture (0..1, origin top-left).
  Rect2D uv() const {
    float w = static_cast<float>(texture ? texture->width() : 1);
    float h = static_cast<float>(texture ? texture->height() : 1);
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
  }
};

}  // namespace qb
