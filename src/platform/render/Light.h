#pragma once
// A directional light: it shines along its object's forward axis. The scene's shadow quality is
// a global setting (QualitySettings), as on a phone where it follows the device's memory.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb {

class Light : public Component {
 public:
  Color color = Color::white();
  float intensity = 0.9f;
  bool shadows = true;
  Color ambient = Color(0.36f, 0.37f, 0.42f);

  static Light* main();
  void OnEnable() override;
  void OnDisable() override;
};

class QualitySettings {
 public:
  // 0 no shadows, 1 hard shadows only, 2 hard and soft shadows.
  static int shadows();
  static void SetShadows(int quality);
};

}  // namespace qb
