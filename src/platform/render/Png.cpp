#include "platform/render/Png.h"

// The writer's functions stay private to this file, so they never clash with a copy linked in
// from elsewhere.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/log/Log.h"

namespace qb {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Log::Errorf("WritePng: {} bytes is not a {}x{} RGBA image; '{}' not written", rgba.size(), width, height, path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Errorf("WritePng: cannot write '{}'", path);
    return false;
  }
  return true;
}

}  // namespace qb
