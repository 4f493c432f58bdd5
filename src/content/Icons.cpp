/*
 * Describes each pictogram as a signed distance over a unit square with y pointing down: negative
 * inside the figure, positive outside. IconSprite passes that function to the platform's shape
 * painter, under a name built by IconName. IconDistance composes the figures from a few
 * primitives, where Union merges parts and Subtract cuts holes.
 */
#include "content/Icons.h"

#include <cmath>
#include <string>

#include "platform/engine/Math.h"
#include "platform/ui/Sdf.h"
#include "platform/ui/Shapes.h"

namespace quembly::content {
namespace {

using qb::sdf::P;

// With y pointing down, a positive angle turns the point clockwise on screen.
P Rotate(P p, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

constexpr float kDeg = qb::kDeg2Rad;
const P kCentre{0.5f, 0.5f};

float SpeakerBody(P p) {
  // Taking a constant off a distance pushes the outline out by that much and rounds its corners.
  return qb::sdf::Polygon(
             p, {{0.12f, 0.37f}, {0.28f, 0.37f}, {0.48f, 0.18f}, {0.48f, 0.82f}, {0.28f, 0.63f}, {0.12f, 0.63f}}) -
         0.015f;
}

float IconDistance(Icon icon, P p) {
  using namespace qb::sdf;
  switch (icon) {
    case Icon::Play:
      return Polygon(p, {{0.36f, 0.24f}, {0.78f, 0.5f}, {0.36f, 0.76f}}) - 0.04f;
    case Icon::Gear: {
      float d = Circle(p, kCentre, 0.27f);
      for (int k = 0; k < 8; ++k) {
        // Turns the point back instead of the tooth forward, so one box on the x axis serves all
        // eight teeth. The box spans 0.21 to 0.41 from the centre, overlapping the disc of radius
        // 0.27 so that no gap opens.
        P q = Rotate(p - kCentre, -static_cast<float>(k) * 45.0f * kDeg);
        d = Union(d, Box(q, {0.31f, 0}, {0.1f, 0.065f}, 0.025f));
      }
      return Subtract(d, Circle(p, kCentre, 0.11f));
    }
    case Icon::SpeakerOn:
      return Union({SpeakerBody(p), Arc(p, {0.48f, 0.5f}, 0.15f, -50 * kDeg, 50 * kDeg, 0.035f),
                    Arc(p, {0.48f, 0.5f}, 0.3f, -50 * kDeg, 50 * kDeg, 0.035f)});
    case Icon::SpeakerOff:
      return Union({SpeakerBody(p), Segment(p, {0.62f, 0.38f}, {0.86f, 0.62f}, 0.04f),
                    Segment(p, {0.62f, 0.62f}, {0.86f, 0.38f}, 0.04f)});
    case Icon::Vibration: {
      float phone = Box(p, kCentre, {0.15f, 0.3f}, 0.06f);
      // Hollows the solid phone into a frame 0.06 thick, lying inside its edge. A depth of -0.03
      // gives -0.03, mid-line; -0.06 gives 0, the inner edge; -0.1 gives 0.04, already outside.
      float frame = std::fabs(phone + 0.03f) - 0.03f;
      return Union({frame, Circle(p, {0.5f, 0.71f}, 0.025f), Segment(p, {0.24f, 0.36f}, {0.24f, 0.64f}, 0.028f),
                    Segment(p, {0.13f, 0.42f}, {0.13f, 0.58f}, 0.028f),
                    Segment(p, {0.76f, 0.36f}, {0.76f, 0.64f}, 0.028f),
                    Segment(p, {0.87f, 0.42f}, {0.87f, 0.58f}, 0.028f)});
    }
    case Icon::Lock: {
      float body = Box(p, {0.5f, 0.64f}, {0.26f, 0.2f}, 0.05f);
      // With y down, the angles from -180 to 0 pass over the top. The legs start at the arc's
      // ends, 0.5 ± 0.16, and run to 0.5, past the body's top at 0.44, so the parts join.
      float shackle =
          Union({Arc(p, {0.5f, 0.4f}, 0.16f, -180 * kDeg, 0, 0.045f), Segment(p, {0.34f, 0.4f}, {0.34f, 0.5f}, 0.045f),
                 Segment(p, {0.66f, 0.4f}, {0.66f, 0.5f}, 0.045f)});
      float hole = Union(Circle(p, {0.5f, 0.6f}, 0.05f), Segment(p, {0.5f, 0.6f}, {0.5f, 0.72f}, 0.025f));
      return Subtract(Union(body, shackle), hole);
    }
    case Icon::Check:
      return Union(Segment(p, {0.2f, 0.52f}, {0.42f, 0.74f}, 0.065f),
                   Segment(p, {0.42f, 0.74f}, {0.82f, 0.3f}, 0.065f));
    case Icon::Arrow:
      return Union({Segment(p, {0.18f, 0.5f}, {0.78f, 0.5f}, 0.06f), Segment(p, {0.78f, 0.5f}, {0.54f, 0.26f}, 0.06f),
                    Segment(p, {0.78f, 0.5f}, {0.54f, 0.74f}, 0.06f)});
    case Icon::Close:
      return Union(Segment(p, {0.25f, 0.25f}, {0.75f, 0.75f}, 0.07f),
                   Segment(p, {0.25f, 0.75f}, {0.75f, 0.25f}, 0.07f));
    case Icon::Share:
      return Union({Circle(p, {0.7f, 0.24f}, 0.11f), Circle(p, {0.3f, 0.5f}, 0.11f), Circle(p, {0.7f, 0.76f}, 0.11f),
                    Segment(p, {0.3f, 0.5f}, {0.7f, 0.24f}, 0.035f), Segment(p, {0.3f, 0.5f}, {0.7f, 0.76f}, 0.035f)});
    case Icon::Home: {
      float house = Polygon(p, {{0.5f, 0.14f},
                                {0.87f, 0.48f},
                                {0.77f, 0.48f},
                                {0.77f, 0.86f},
                                {0.23f, 0.86f},
                                {0.23f, 0.48f},
                                {0.13f, 0.48f}}) -
                    0.012f;
      return Subtract(house, Box(p, {0.5f, 0.75f}, {0.08f, 0.12f}, 0.02f));
    }
    case Icon::Shirt: {
      float shirt = Polygon(p, {{0.36f, 0.16f},
                                {0.64f, 0.16f},
                                {0.9f, 0.3f},
                                {0.8f, 0.48f},
                                {0.7f, 0.42f},
                                {0.7f, 0.86f},
                                {0.3f, 0.86f},
                                {0.3f, 0.42f},
                                {0.2f, 0.48f},
                                {0.1f, 0.3f}}) -
                    0.015f;
      // The circle reaches down to 0.24, below the collar line at 0.16, which scoops out the neck.
      return Subtract(shirt, Circle(p, {0.5f, 0.12f}, 0.12f));
    }
  }
  // A value outside the enum counts as far outside everywhere, so nothing is drawn.
  return 1;
}

}  // namespace

const char* IconName(Icon icon) {
  switch (icon) {
    case Icon::Play:
      return "play";
    case Icon::Gear:
      return "gear";
    case Icon::SpeakerOn:
      return "speaker-on";
    case Icon::SpeakerOff:
      return "speaker-off";
    case Icon::Vibration:
      return "vibration";
    case Icon::Lock:
      return "lock";
    case Icon::Check:
      return "check";
    case Icon::Arrow:
      return "arrow";
    case Icon::Close:
      return "close";
    case Icon::Share:
      return "share";
    case Icon::Home:
      return "home";
    case Icon::Shirt:
      return "shirt";
  }
  return "icon";
}

std::shared_ptr<qb::Sprite> IconSprite(Icon icon, int size) {
  // The icon is captured by value, so the function stays valid even if it is called after this
  // returns.
  return qb::Shapes::Drawn(std::string("icon-") + IconName(icon), size, [icon](P p) { return IconDistance(icon, p); });
}

}  // namespace quembly::content
