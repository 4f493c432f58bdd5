#pragma once
// The game's content in one place: the shared materials, the platform pieces in the order the
// level script indexes them, the level-number digits, the runner skins, the hole pictures and the
// sound clips. Everything is made on first use and kept for the life of the process (templates
// are registered by name, so asking again returns the same pointers). Main thread only, except
// the hole pictures and the sound clips, which the play scene's preparation makes on its worker.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace quembly::content {

inline constexpr int kThemeCount = 4;
// Pieces per theme. Generated levels draw slots 5 and up of their theme.
inline constexpr int kPiecesPerTheme = 25;
// Slot 0 of every theme is an empty runway: no obstacle, no hazard.
inline constexpr int kRunwaySlot = 0;
inline constexpr int kRunnerCount = 9;
inline constexpr int kHoleCount = 9;

// Track geometry every piece shares. The surface is at world y = 0 (pieces are placed with
// their root at y = 0.5), x from -kTrackHalfWidth to +kTrackHalfWidth.
inline constexpr float kTrackHalfWidth = 4.0f;
inline constexpr float kRailHeight = 0.4f;

struct Materials {
  std::shared_ptr<qb::Material> ground;  // the track surface; its colour follows the theme
  std::shared_ptr<qb::Material> rail;
  std::shared_ptr<qb::Material> digit;
  std::shared_ptr<qb::Material> speedPad;
  std::shared_ptr<qb::Material> finishLight;
  std::shared_ptr<qb::Material> finishDark;
  std::shared_ptr<qb::Material> arch;
  std::shared_ptr<qb::Material> shield;  // the runner's standing bubble (transparent)
  std::shared_ptr<qb::Material> seam;    // faint stripes across the track (transparent)
  // Obstacle colours, kPaletteSize per theme, theme after theme.
  std::vector<std::shared_ptr<qb::Material>> obstacles;
  static constexpr int kPaletteSize = 3;
  const std::shared_ptr<qb::Material>& Obstacle(int theme, int k) const;
};
const Materials& SharedMaterials();

// Theme colours: the ground (written into Materials::ground) and the sky (camera background).
const std::array<qb::Color, kThemeCount>& GroundColors();
const std::array<qb::Color, kThemeCount>& SkyColors();

// What the piece of one slot carries, for tools and tests.
enum class PieceKind {
  Runway,
  Row,
  TwoRows,
  Lanes,
  Pyramid,
  Grid,
  WallWithGap,
  Sliders,
  Spinner,
  Bobbers,
  Windmill,
  SpeedWay,
  Towers,
  Cones,
  SolidWall,
  Closing,
  ZigZag,
  FastSpinner,
  Scatter,
  Chevron,
  Columns,
  Starter,
  Droppers,
  Curtain,
  Pistons
};
struct PieceInfo {
  const qb::Template* piece = nullptr;
  int theme = 0;
  int slot = 0;
  PieceKind kind = PieceKind::Runway;
  float length = 0;  // along z, from the root to its "end" child
};

// Every piece of all four themes: theme 0's slots 0..24, then theme 1's, and so on. The level
// script's entries index this list; piece t * kPiecesPerTheme + s is slot s of theme t.
const std::vector<const qb::Template*>& PlatformTemplates();
const std::vector<PieceInfo>& Pieces();
inline int PieceIndex(int theme, int slot) { return theme * kPiecesPerTheme + slot; }
// A plain straight of `length` (floor, rails, boundaries, "end"), theme-free: the start platform.
void BuildStraight(qb::GameObject& root, float length);

// Digit figures "Digit_0".."Digit_9", by value: seven-segment figures 1.2 across and 2.3 along the
// track, lying flat on its surface (their root half a unit above it, as the builder places them).
const std::vector<const qb::Template*>& DigitTemplates();

// Runner skins 0..8 (rolling balls and box characters), in catalogue order. Each is laid out to
// be made at its own pose (see gameplay/TemplatePose.h): standing on the start platform.
const std::vector<const qb::Template*>& RunnerTemplates();
inline constexpr qb::Vector3 kRunnerStart{0, 0, 4};

// Hole pictures 0..8: a dark disc with a coloured rim, a different rim on each.
const std::vector<std::shared_ptr<qb::Sprite>>& HoleSprites();
// World size of a hole picture, in units across.
inline constexpr float kHoleDiameter = 2.2f;

// The generated sound of that name (see Sounds.h), decoded once per process.
std::shared_ptr<qb::AudioClip> SoundClip(std::string_view name);

}  // namespace quembly::content
