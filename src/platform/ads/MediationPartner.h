#pragma once
// The mediation partner: a second ad source our network mediates. The game starts it once per
// partner unit; the partner's unit identifiers are 32 lower-case hexadecimal digits.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdNetwork.h"

namespace qb {

class MediationPartner {
 public:
  // Starts the partner for one of its units. Returns whether the identifier was accepted; a
  // refused one, or a call with no network running, is logged.
  static bool Initialize(std::string_view partnerUnitId) {
    AdNetwork* net = AdNetwork::Current();
    return net && net->InitializeMediationPartner(partnerUnitId);
  }
};

}  // namespace qb
