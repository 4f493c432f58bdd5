#pragma once
// The loader's busy sign: a ring of dots whose brightest dot runs round, in real time (it keeps
// turning whatever the time scale).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb {
class Image;
}

namespace quembly {

class LoadingSpinner : public qb::Component {
 public:
  std::vector<qb::Ref<qb::Image>> dots;  // in order round the ring
  float turnsPerSecond = 0.8f;

  void Update() override;

 private:
  float phase_ = 0;  // in dots
};

}  // namespace quembly
