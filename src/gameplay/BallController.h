#pragma once
// The runner: the ball or character that moves forward on its own toward the finish line. Each
// frame of the run it moves, animates (rolls the ball, or runs the character's clip), fills the
// progress bar and pushes the camera forward. It only reports its contacts: an obstacle loses
// the level (with a short blink), a speed-up zone makes it fast and immune for the rest of the
// level, the finish line wins it. What follows is the game controller's decision.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb {
class Animation;
class Animator;
class Camera;
class GameObject;
class Image;
class Transform;
}  // namespace qb

namespace quembly {

class BallController : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<BallController> Instance;
  qb::Ref<qb::Camera> MainCamera;
  qb::Ref<qb::GameObject> hole;
  qb::Ref<qb::Transform> FinishLine;
  qb::Ref<qb::Image> DistenceTipFill;
  qb::Ref<qb::GameObject> child_0;
  qb::Ref<qb::GameObject> Trail;
  qb::Ref<qb::Animation> animation;  // a character's clip player; empty for a ball
  qb::Ref<qb::Animator> animator;    // a character's animator; empty for a ball
  qb::Ref<qb::GameObject> render;
  qb::Ref<qb::GameObject> Protect;
  float playerSpeed = 0;
  float cameraSpeed = 0;
  static float OriginalTarget_z;  // carried over
  float Original_Distance = 0;
  float Current_Distance = 0;
  float Add_Amount = 0;
  bool _can_calculate = false;
  bool _speedup = false;

  // Registers as Instance.
  void Awake() override;
  // Looks up the camera, the hole, the finish line, the progress bar and the trail; speeds 2.6.
  void Start() override;
  void Update() override;
  void OnTriggerEnter(qb::Collider* other) override;

  // The progress routine, started by the level builder (on its own object) once the finish line
  // is at the end of the track. Waits for this runner's set-up, then fixes the level's distances
  // and the bar's starting share. Ends at once if this runner is destroyed meanwhile.
  qb::Routine Calculate_Fill_Amount();
  // Fills the progress bar from the runner's z while it is short of the finish line.
  void CountDistence();
  // Moves the main camera forward along world z by this frame's share of cameraSpeed.
  void CameraMovement();
  // The death blink: `render` shown at 0.2 s, hidden at 0.5 s, shown for good at 0.9 s.
  qb::Routine WaitForFadePlayer();
};

}  // namespace quembly
