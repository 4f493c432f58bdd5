// The platform pieces: straight stretches of track 8 units wide with low rails, each carrying a
// pattern of obstacles or a moving hazard. Slots are the same kind in every theme; the theme
// chooses the shapes, the colours and where the gaps and phases fall, so the four sets feel
// different while the level script's difficulty stays comparable.
#include <cmath>
#include <cstdio>
#include <string>

#include "common/Layers.h"
#include "common/Tags.h"
#include "content/Catalogue.h"
#include "gameplay/Boundary_Collider.h"
#include "gameplay/LeftRightMove.h"
#include "gameplay/ObstacleController.h"
#include "gameplay/ObstacleController_Demo.h"
#include "gameplay/RotatorY.h"
#include "gameplay/RotatorZ.h"
#include "gameplay/UpDown.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace quembly::content {

namespace {

using qb::GameObject;
using qb::Vector3;

// Pieces are placed with their root at y = 0.5; the surface is 0.5 below the root.
constexpr float kSurface = -0.5f;

enum class Shape { Box, Ball, Drum };

GameObject* Child(GameObject& parent, const char* name, Vector3 localPosition) {
  GameObject* go = GameObject::Create(name, parent.transform());
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

GameObject* Slab(GameObject& parent, const char* name, Vector3 centre, Vector3 size,
                 const std::shared_ptr<qb::Material>& material, bool collide) {
  GameObject* go = Child(parent, name, centre);
  go->transform()->SetLocalScale(size);
  auto* mr = go->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(qb::PrimitiveShape::Box), material);
  mr->castShadows = false;
  if (collide) go->AddComponent<qb::BoxCollider>();
  return go;
}

// An obstacle standing on the surface at local (x, z) of `parent` (or floating at `y` when given).
GameObject* Obstacle(GameObject& parent, Shape shape, float x, float z, float size,
                     const std::shared_ptr<qb::Material>& material, float y = NAN) {
  const char* names[] = {"Box", "Ball", "Drum"};
  GameObject* go = GameObject::Create(names[static_cast<int>(shape)], parent.transform());
  go->tag = tags::Obstacle;
  float height = shape == Shape::Drum ? size * 1.2f : size;
  float cy = std::isnan(y) ? kSurface + height * 0.5f : y;
  go->transform()->SetLocalPosition({x, cy, z});
  switch (shape) {
    case Shape::Box:
      go->transform()->SetLocalScale({size, size, size});
      go->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(qb::PrimitiveShape::Box), material);
      go->AddComponent<qb::BoxCollider>();
      break;
    case Shape::Ball:
      go->transform()->SetLocalScale({size, size, size});
      go->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(qb::PrimitiveShape::Sphere), material);
      go->AddComponent<qb::SphereCollider>();
      break;
    case Shape::Drum:
      // The shared cylinder is 1 across and 2 tall.
      go->transform()->SetLocalScale({size, height * 0.5f, size});
      go->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(qb::PrimitiveShape::Cylinder), material);
      go->AddComponent<qb::CapsuleCollider>(0.5f, 2.0f);
      break;
  }
  // As its controller's Start does; here too, so an obstacle on a piece laid switched off far
  // ahead is drawn the same in the frame it comes on, before its Start has run.
  go->GetComponent<qb::MeshRenderer>()->receiveShadows = false;
  auto* rb = go->AddComponent<qb::Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  rb->SetMass(20);
  go->AddComponent<ObstacleController>();
  return go;
}

// The shape family of a theme: boxes, balls, drums, then all three in turn.
Shape ThemeShape(int theme, int k) {
  switch (theme) {
    case 0:
      return Shape::Box;
    case 1:
      return Shape::Ball;
    case 2:
      return Shape::Drum;
    default:
      return static_cast<Shape>(k % 3);
  }
}
float ShapeSize(Shape s) { return s == Shape::Box ? 0.8f : (s == Shape::Ball ? 0.85f : 0.75f); }

struct Piece {
  GameObject& root;
  int theme;
  const Materials& mats = SharedMaterials();

  const std::shared_ptr<qb::Material>& Colour(int k) const { return mats.Obstacle(theme, k); }
  GameObject* Thing(int k, float x, float z) {
    Shape s = ThemeShape(theme, k);
    return Obstacle(root, s, x, z, ShapeSize(s), Colour(k));
  }
  void Row(float z, int count, float spacing, int colour) {
    float x0 = -spacing * (count - 1) * 0.5f;
    for (int i = 0; i < count; ++i) Thing(colour + i, x0 + spacing * i, z);
  }
};

void Runway(Piece&) {}

void Row(Piece& p) { p.Row(8, 5, 1.6f, 0); }

void TwoRows(Piece& p) {
  p.Row(6, 5, 1.6f, 0);
  p.Row(13, 4, 1.6f, 1);
}

void Lanes(Piece& p) {
  for (int lane = 0; lane < 3; ++lane)
    for (int k = 0; k < 4; ++k) p.Thing(lane + k, -2.2f + 2.2f * lane, 4.0f + 4.0f * k);
}

void Pyramid(Piece& p) {
  // Off centre in two themes, so the runner's lane crosses its slope instead of its peak.
  float cx = (p.theme % 2 == 0) ? 0.0f : (p.theme == 1 ? -1.2f : 1.2f);
  const float cube = 0.75f, step = 0.8f;
  for (int layer = 0; layer < 3; ++layer) {
    int n = 3 - layer;
    float y = kSurface + cube * 0.5f + layer * cube;
    float start = -step * (n - 1) * 0.5f;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        Obstacle(p.root, Shape::Box, cx + start + step * i, 9.0f + start + step * j, cube, p.Colour(layer), y);
  }
  Obstacle(p.root, Shape::Ball, -3.0f, 14.5f, 0.7f, p.Colour(2));
  Obstacle(p.root, Shape::Ball, 3.0f, 14.5f, 0.7f, p.Colour(2));
}

void Grid(Piece& p) {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      // Every other row shifts half a column: a lattice rather than straight lanes.
      float shift = (row % 2 == 1) ? 0.4f : -0.4f;
      p.Thing(row + col, -2.4f + 1.6f * col + shift, 5.0f + 4.0f * row);
    }
}

void WallWithGap(Piece& p) {
  // Nine columns across, two high, with a gap of two columns whose place depends on the theme.
  const int gapAt[kThemeCount] = {1, 6, 0, 7};
  const float cube = 0.8f, step = 0.85f;
  for (int layer = 0; layer < 2; ++layer)
    for (int c = 0; c < 9; ++c) {
      if (c == gapAt[p.theme] || c == gapAt[p.theme] + 1) continue;
      float y = kSurface + cube * 0.5f + layer * cube;
      Obstacle(p.root, Shape::Box, -3.4f + step * c, 11.0f, cube, p.Colour(layer), y);
    }
  p.Thing(2, -1.5f, 5.0f);
  p.Thing(2, 1.5f, 5.0f);
}

void Sliders(Piece& p) {
  const float speed[kThemeCount] = {70, 80, 90, 100};
  for (int k = 0; k < 2; ++k) {
    GameObject* bar = Obstacle(p.root, Shape::Box, 0, 7.0f + 8.0f * k, 0.8f, p.Colour(k));
    bar->transform()->SetLocalScale({1.5f, 0.8f, 0.8f});
    auto* move = bar->AddComponent<LeftRightMove>();
    move->minX = -2.6f;
    move->maxX = 2.6f;
    move->velocity = speed[p.theme] + 15.0f * k;
    move->alpha = k == 0 ? 0.0f : qb::kPi;  // the two sweep against each other
  }
  for (int i = 0; i < 3; ++i) p.Thing(2, -3.0f + 3.0f * i, 11.0f);
}

void Spinner(Piece& p) {
  GameObject* pivot = Child(p.root, "Spinner", {0, kSurface, 11.0f});
  auto* spin = pivot->AddComponent<RotatorY>();
  spin->rotationVelocityY = (p.theme % 2 == 0 ? 1.0f : -1.0f) * (55.0f + 10.0f * p.theme);
  // The hub is a disc flush with the track: once the arms are taken nothing stands there.
  Slab(*pivot, "Hub", {0, 0.01f, 0}, {0.6f, 0.02f, 0.6f}, p.mats.seam, false);
  for (int side = -1; side <= 1; side += 2)
    for (int k = 0; k < 3; ++k) {
      GameObject* arm = Obstacle(*pivot, Shape::Box, side * (0.95f + 0.9f * k), 0, 0.7f, p.Colour(k), 0.35f);
      // Arms ride the spinning hub until the hole takes them; then they leave it and drop.
      arm->AddComponent<ObstacleController_Demo>();
    }
  p.Thing(2, -2.2f, 3.5f);
  p.Thing(2, 2.2f, 3.5f);
  p.Thing(1, 0, 18.5f);
}

void Bobbers(Piece& p) {
  for (int i = 0; i < 3; ++i) {
    // The bob holds its object's height every frame, so it moves a carrier, not the block: a
    // block that bobbed itself could never drop once the hole had taken it.
    GameObject* carrier = Child(p.root, "Bobber", {-2.2f + 2.2f * i, 0.4f, 8.0f});
    auto* bob = carrier->AddComponent<UpDown>();
    // World heights of the centre: resting on the surface, up to where the runner fits below.
    bob->minY = 0.4f;
    bob->maxY = 2.6f;
    bob->velocity = 80.0f + 10.0f * p.theme;
    bob->alpha = 1.1f * i;
    GameObject* box = Obstacle(*carrier, Shape::Box, 0, 0, 0.8f, p.Colour(i), 0);
    // It rides the carrier until the hole takes it; then it leaves the carrier and drops.
    box->AddComponent<ObstacleController_Demo>();
  }
  p.Row(15, 5, 1.5f, 1);
}

void Windmill(Piece& p) {
  // The mast is itself a block in the theme's colours: the hole takes it like the blades, so no
  // bare post is left standing in the lane.
  GameObject* mast = Obstacle(p.root, Shape::Box, 0, 11.6f, 0.35f, p.Colour(1), kSurface + 1.0f);
  mast->transform()->SetLocalScale({0.35f, 2.0f, 0.35f});
  GameObject* hub = Child(p.root, "Windmill", {0, kSurface + 2.3f, 11.0f});
  auto* spin = hub->AddComponent<RotatorZ>();
  spin->rotationVelocityZ = (p.theme % 2 == 0 ? -1.0f : 1.0f) * 75.0f;
  for (int arm = 0; arm < 4; ++arm) {
    float a = arm * (0.5f * qb::kPi);
    for (int k = 0; k < 2; ++k) {
      float r = 0.7f + 0.65f * k;
      GameObject* blade = Obstacle(*hub, Shape::Box, std::cos(a) * r, 0, 0.6f, p.Colour(arm), std::sin(a) * r);
      blade->AddComponent<ObstacleController_Demo>();
    }
  }
  p.Row(18, 4, 1.7f, 2);
}

// The chevrons are painted on the pad: white like the rails, but opened by the hole as the track is.
const std::shared_ptr<qb::Material>& ChevronMaterial() {
  static const std::shared_ptr<qb::Material> m = [] {
    auto c = std::make_shared<qb::Material>(*SharedMaterials().rail);
    c->name = "chevron";
    c->cutByHole = true;
    return c;
  }();
  return m;
}

void SpeedWay(Piece& p) {
  // The pad: a glowing strip with three chevrons, over a trigger a little longer than it.
  GameObject* zone = Child(p.root, "SpeedUp", {0, kSurface + 0.6f, 3.0f});
  zone->tag = tags::SpeedUp;
  auto* trigger = zone->AddComponent<qb::BoxCollider>(Vector3{6.0f, 1.2f, 2.4f});
  trigger->SetTrigger(true);
  Slab(p.root, "Pad", {0, kSurface + 0.01f, 3.0f}, {3.0f, 0.04f, 2.2f}, p.mats.speedPad, false);
  for (int k = 0; k < 3; ++k) {
    Slab(p.root, "Chevron", {0, kSurface + 0.04f, 2.3f + 0.7f * k}, {1.6f, 0.04f, 0.22f}, ChevronMaterial(), false);
  }
  for (int row = 0; row < 3; ++row) p.Row(10.0f + 4.0f * row, 5, 1.6f, row);
}

// Short pieces for the first levels: one short row, then a pair.
void Starter(Piece& p) { p.Row(7, 3, 1.6f, 0); }

void Towers(Piece& p) {
  // Stacks three high in and beside the lane, staggered, so the hole takes them tier by tier.
  const float xs[3] = {-1.8f, 0.0f, 1.8f};
  const float zs[3] = {5.0f, 9.0f, 13.0f};
  const float cube = 0.75f;
  for (int t = 0; t < 3; ++t) {
    int order = (t + p.theme) % 3;
    for (int layer = 0; layer < 3; ++layer)
      Obstacle(p.root, Shape::Box, xs[order], zs[t], cube, p.Colour(layer + t), kSurface + cube * 0.5f + layer * cube);
  }
}

void Cones(Piece& p) {
  // Three cones of shrinking drums, the middle one in the lane.
  const float xs[3] = {-2.4f, 0.0f, 2.4f};
  for (int c = 0; c < 3; ++c) {
    float z = 5.0f + 4.0f * c;
    float y = kSurface;
    const float widths[3] = {1.0f, 0.72f, 0.45f};
    for (int layer = 0; layer < 3; ++layer) {
      float w = widths[layer], h = 0.45f;
      GameObject* drum = Obstacle(p.root, Shape::Drum, xs[(c + p.theme) % 3], z, w, p.Colour(c + layer), y + h * 0.5f);
      drum->transform()->SetLocalScale({w, h * 0.5f, w});
      y += h;
    }
  }
}

void SolidWall(Piece& p) {
  // A wall from rail to rail, two high: no way through but the one the hole opens.
  const float cube = 0.8f, step = 0.85f;
  for (int layer = 0; layer < 2; ++layer)
    for (int c = 0; c < 9; ++c)
      Obstacle(p.root, Shape::Box, -3.4f + step * c, 8.0f, cube, p.Colour(layer + c),
               kSurface + cube * 0.5f + layer * cube);
}

void Closing(Piece& p) {
  // Two bars swing in from the rails and meet in the lane, then part again.
  const float speed = 240.0f + 15.0f * p.theme;
  for (int side = -1; side <= 1; side += 2) {
    GameObject* bar = Obstacle(p.root, Shape::Box, side * 2.0f, 8.0f, 0.8f, p.Colour(side < 0 ? 0 : 1));
    bar->transform()->SetLocalScale({1.6f, 0.8f, 0.8f});
    auto* move = bar->AddComponent<LeftRightMove>();
    // From the rail in to just short of the middle, both at the same moment.
    move->minX = side < 0 ? -3.1f : 0.5f;
    move->maxX = side < 0 ? -0.5f : 3.1f;
    move->velocity = speed;
    move->alpha = side < 0 ? 0.5f * qb::kPi : 1.5f * qb::kPi;
  }
  p.Row(14, 3, 2.2f, 2);
}

void ZigZag(Piece& p) {
  // Blocks left and right of the lane in turn, close together: the hole swerves for each.
  for (int k = 0; k < 8; ++k) {
    float side = (k + p.theme) % 2 == 0 ? -1.0f : 1.0f;
    p.Thing(k, side * 0.6f, 3.0f + 2.0f * k);
    if (k % 2 == 0) p.Thing(k + 1, -side * 2.6f, 3.0f + 2.0f * k);
  }
}

void FastSpinner(Piece& p) {
  GameObject* pivot = Child(p.root, "Spinner", {0, kSurface, 9.0f});
  auto* spin = pivot->AddComponent<RotatorY>();
  spin->rotationVelocityY = (p.theme % 2 == 0 ? -1.0f : 1.0f) * (220.0f + 15.0f * p.theme);
  Slab(*pivot, "Hub", {0, 0.01f, 0}, {0.6f, 0.02f, 0.6f}, p.mats.seam, false);
  for (int side = -1; side <= 1; side += 2)
    for (int k = 0; k < 4; ++k) {
      GameObject* arm = Obstacle(*pivot, Shape::Box, side * (0.8f + 0.75f * k), 0, 0.65f, p.Colour(k), 0.33f);
      arm->AddComponent<ObstacleController_Demo>();
    }
  p.Thing(1, 0, 16.0f);
}

void Scatter(Piece& p) {
  // A loose field; the theme picks where the pattern starts, so each theme's field differs.
  const float xs[7] = {-2.8f, -1.1f, 0.4f, 2.2f, -0.5f, 1.3f, -2.0f};
  for (int k = 0; k < 14; ++k) {
    float x = xs[(k * 3 + p.theme) % 7];
    p.Thing(k, x, 3.0f + 1.1f * k);
  }
}

void Chevron(Piece& p) {
  // A V pointing at the runner: its tip in the lane first, its arms reaching back to the rails.
  for (int k = 0; k < 5; ++k) {
    float z = 4.0f + 1.6f * k;
    if (k == 0) {
      p.Thing(0, 0, z);
      continue;
    }
    p.Thing(k, -0.75f * k, z);
    p.Thing(k + 1, 0.75f * k, z);
  }
}

// A dropping block: a carrier that swings its block between resting on the track and hanging
// well above the hole's reach, once about every six seconds.
void Dropper(Piece& p, float x, float z, float phase, int colour) {
  GameObject* carrier = Child(p.root, "Dropper", {x, 0.4f, z});
  auto* bob = carrier->AddComponent<UpDown>();
  bob->minY = 0.4f;
  bob->maxY = 6.4f;
  bob->velocity = 58.0f + 4.0f * p.theme;
  bob->alpha = phase;
  GameObject* box = Obstacle(*carrier, Shape::Box, 0, 0, 0.8f, p.Colour(colour), 0);
  // It rides the carrier until the hole takes it; then it leaves the carrier and drops.
  box->AddComponent<ObstacleController_Demo>();
}

void Curtain(Piece& p) {
  // Droppers across the track in a wave, a row of blocks on the ground before them.
  p.Row(3.0f, 4, 1.7f, 1);
  for (int i = 0; i < 5; ++i) Dropper(p, -2.8f + 1.4f * i, 10.0f, 0.8f * i + 1.3f * p.theme, i);
}

void Pistons(Piece& p) {
  // Droppers in the lane between ground blocks that close it at the sides; in the odd themes
  // the ground blocks stand before the droppers instead of after them, and closer in.
  const bool before = p.theme % 2 == 1;
  for (int i = 0; i < 3; ++i) {
    float z = 4.0f + 5.0f * i;
    Dropper(p, 0, before ? z + 1.5f : z, 2.2f * i + 0.6f * p.theme, i);
    float side = before ? 1.0f : 1.2f;
    p.Thing(i + 1, -side, before ? z - 0.5f : z + 2.0f);
    p.Thing(i + 2, side, before ? z - 0.5f : z + 2.0f);
  }
}

void Droppers(Piece& p) {
  // Three in a file down the lane, out of step: the hole has to be under each as it comes down,
  // before the runner gets there. A swing takes less than the hole's reach ahead of the runner,
  // so a descent always comes while the hole can still get under it.
  // Each theme lines them up its own way: a slant, a zig-zag, a slant the other way, a straight file.
  const float lean[kThemeCount][3] = {{-0.5f, 0, 0.5f}, {-0.6f, 0.6f, -0.6f}, {0.6f, 0, -0.6f}, {0, 0, 0}};
  for (int i = 0; i < 3; ++i) Dropper(p, lean[p.theme][i], 5.0f + 5.0f * i, 1.7f * i + 0.9f * p.theme, i);
}

void Columns(Piece& p) {
  // Two long files down the lane's edges, with blocks crossing between them.
  for (int k = 0; k < 6; ++k) {
    p.Thing(k, -0.9f, 3.0f + 2.2f * k);
    p.Thing(k + 1, 0.9f, 4.1f + 2.2f * k);
  }
}

struct Slot {
  PieceKind kind;
  const char* name;
  float length;
  void (*build)(Piece&);
};

const Slot kSlots[kPiecesPerTheme] = {
    {PieceKind::Runway, "runway", 16, Runway},
    {PieceKind::Row, "row", 16, Row},
    // The timing pieces sit below the slots generated levels draw from: whether a dropper comes
    // down in time depends on when play starts, so they go only where the script puts them.
    {PieceKind::Droppers, "droppers", 18, Droppers},
    {PieceKind::Curtain, "curtain", 14, Curtain},
    {PieceKind::Pistons, "pistons", 18, Pistons},
    {PieceKind::Grid, "grid", 22, Grid},
    {PieceKind::WallWithGap, "wall", 20, WallWithGap},
    {PieceKind::Sliders, "sliders", 22, Sliders},
    {PieceKind::Spinner, "spinner", 22, Spinner},
    {PieceKind::Bobbers, "bobbers", 20, Bobbers},
    {PieceKind::Windmill, "windmill", 22, Windmill},
    {PieceKind::SpeedWay, "speedway", 24, SpeedWay},
    {PieceKind::Towers, "towers", 16, Towers},
    {PieceKind::Cones, "cones", 16, Cones},
    {PieceKind::SolidWall, "solidwall", 12, SolidWall},
    {PieceKind::Closing, "closing", 18, Closing},
    {PieceKind::ZigZag, "zigzag", 20, ZigZag},
    {PieceKind::FastSpinner, "fastspinner", 18, FastSpinner},
    {PieceKind::Scatter, "scatter", 20, Scatter},
    {PieceKind::Chevron, "chevron", 14, Chevron},
    {PieceKind::Columns, "columns", 18, Columns},
    {PieceKind::Starter, "starter", 10, Starter},
    {PieceKind::TwoRows, "tworows", 20, TwoRows},
    {PieceKind::Lanes, "lanes", 20, Lanes},
    {PieceKind::Pyramid, "pyramid", 18, Pyramid},
};

std::vector<PieceInfo> MakePieces() {
  std::vector<PieceInfo> out;
  for (int theme = 0; theme < kThemeCount; ++theme)
    for (int s = 0; s < kPiecesPerTheme; ++s) {
      const Slot& slot = kSlots[s];
      // "Platform_<theme>-<slot>-<kind>": the only underscore is the theme's, so a piece never
      // matches another theme's "_<t>".
      char name[64];
      std::snprintf(name, sizeof name, "Platform_%d-%02d-%s", theme, s, slot.name);
      const qb::Template* t = qb::Template::Register(name, [theme, s](GameObject& root) {
        const Slot& sl = kSlots[s];
        BuildStraight(root, sl.length);
        Piece piece{root, theme};
        sl.build(piece);
      });
      out.push_back({t, theme, s, slot.kind, slot.length});
    }
  return out;
}

}  // namespace

void BuildStraight(GameObject& root, float length) {
  const Materials& m = SharedMaterials();
  const float half = kTrackHalfWidth;
  Slab(root, "Floor", {0, kSurface - 0.5f, length * 0.5f}, {half * 2, 1.0f, length}, m.ground, true)->layer =
      layers::Track;
  for (int side = -1; side <= 1; side += 2) {
    // The rail is solid: obstacles that bump into it are flagged and later fall without a push.
    GameObject* rail =
        Slab(root, side < 0 ? "RailL" : "RailR", {side * (half + 0.15f), kSurface + kRailHeight * 0.5f, length * 0.5f},
             {0.3f, kRailHeight, length}, m.rail, true);
    rail->AddComponent<Boundary_Collider>();
    // Beyond the rail: whatever gets pushed over it stops colliding and drops out of the world.
    GameObject* edge =
        Child(root, side < 0 ? "EdgeL" : "EdgeR", {side * (half + 1.4f), kSurface + 1.5f, length * 0.5f});
    auto* box = edge->AddComponent<qb::BoxCollider>(Vector3{2.2f, 4.0f, length});
    box->SetTrigger(true);
    edge->AddComponent<Boundary_Collider>();
  }
  // Seams every 4 units give the eye something to count as the track rolls by.
  for (float z = 2; z < length; z += 4)
    Slab(root, "Seam", {0, kSurface + 0.004f, z}, {half * 2, 0.004f, 0.14f}, m.seam, false);
  Child(root, "end", {0, 0, length});
}

const std::vector<PieceInfo>& Pieces() {
  static const std::vector<PieceInfo> pieces = MakePieces();
  return pieces;
}

const std::vector<const qb::Template*>& PlatformTemplates() {
  static const std::vector<const qb::Template*> list = [] {
    std::vector<const qb::Template*> out;
    for (const PieceInfo& p : Pieces()) out.push_back(p.piece);
    return out;
  }();
  return list;
}

}  // namespace quembly::content
