// Shared materials and the theme colours. The obstacles are saturated against pastel grounds so
// they read at a glance from the camera's height, in every theme.
#include <map>
#include <mutex>
#include <string>

#include "content/Catalogue.h"
#include "content/Sounds.h"

namespace quembly::content {

namespace {
std::shared_ptr<qb::Material> Make(std::uint32_t hex, const char* name, float specular = 0.2f) {
  auto m = qb::Material::Create(qb::Color::Hex(hex), name);
  m->specular = specular;
  return m;
}
}  // namespace

const std::shared_ptr<qb::Material>& Materials::Obstacle(int theme, int k) const {
  int t = ((theme % kThemeCount) + kThemeCount) % kThemeCount;
  int i = ((k % kPaletteSize) + kPaletteSize) % kPaletteSize;
  return obstacles[static_cast<std::size_t>(t * kPaletteSize + i)];
}

const Materials& SharedMaterials() {
  static const Materials m = [] {
    Materials out;
    // Everything lying flat on the track is opened by the hole, so the hole reads as a way down
    // through the surface rather than a disc painted on it.
    out.ground = Make(0xd9d4f0, "ground", 0.05f);
    out.ground->cutByHole = true;
    out.rail = Make(0xffffff, "rail", 0.1f);
    out.digit = Make(0x4a3f8f, "digit", 0.3f);  // deep indigo: reads on every theme's ground
    out.digit->cutByHole = true;                // the level's number is inlaid in the track
    out.speedPad = Make(0x3df2ff, "speed pad", 0.0f);
    out.speedPad->unlit = true;
    out.speedPad->cutByHole = true;
    out.finishLight = Make(0xffffff, "finish light", 0.05f);
    out.finishDark = Make(0x2b2d42, "finish dark", 0.05f);
    out.arch = Make(0xff4d8d, "arch", 0.3f);
    out.shield = Make(0x9fe8ff, "shield", 0.5f);
    out.shield->transparent = true;
    out.shield->color.a = 0.35f;
    // Seams across the track: a faint shade of whatever colour the ground has.
    out.seam = Make(0x000000, "seam", 0.0f);
    out.seam->transparent = true;
    out.seam->color.a = 0.06f;
    out.seam->cutByHole = true;
    const std::uint32_t palette[kThemeCount][Materials::kPaletteSize] = {
        {0xff4d5e, 0xffb020, 0x3d7bff},  // red, amber, blue
        {0x7b4dff, 0xff5fa2, 0x00b3a4},  // violet, pink, teal
        {0xff6b3d, 0x2ec4b6, 0x3a86ff},  // orange, turquoise, azure
        {0x8ac926, 0xff595e, 0x6a4c93},  // lime, coral, plum
    };
    for (auto& theme : palette)
      for (std::uint32_t hex : theme) out.obstacles.push_back(Make(hex, "obstacle", 0.35f));
    return out;
  }();
  return m;
}

const std::array<qb::Color, kThemeCount>& GroundColors() {
  static const std::array<qb::Color, kThemeCount> c = {
      qb::Color::Hex(0xe4e0f5),  // lavender mist
      qb::Color::Hex(0xd3f0de),  // mint
      qb::Color::Hex(0xf5e8cc),  // sand
      qb::Color::Hex(0xf8dde6),  // blush
  };
  return c;
}

const std::array<qb::Color, kThemeCount>& SkyColors() {
  static const std::array<qb::Color, kThemeCount> c = {
      qb::Color::Hex(0x8fd3f4),  // clear blue
      qb::Color::Hex(0xffc9a8),  // peach
      qb::Color::Hex(0xb7a6f2),  // lilac
      qb::Color::Hex(0x84dccf),  // lagoon
  };
  return c;
}

std::shared_ptr<qb::AudioClip> SoundClip(std::string_view name) {
  static std::map<std::string, std::shared_ptr<qb::AudioClip>, std::less<>> clips;
  // The play scene's preparation makes the clips on its worker.
  static std::mutex lock;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = clips.find(name); it != clips.end()) return it->second;
  }
  std::vector<std::uint8_t> wav = SoundWav(name);
  auto clip = std::make_shared<qb::AudioClip>(qb::AudioClip::FromWav(std::string(name), wav));
  std::lock_guard<std::mutex> hold(lock);
  return clips.emplace(std::string(name), clip).first->second;
}

}  // namespace quembly::content
