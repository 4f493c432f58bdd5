/*
 * Looks up the current device in the slot shared through ServiceSlot.
 */
#include "platform/device/Device.h"

namespace qb {

Device* Device::Current() { return ServiceSlot<Device>::Current(); }

}  // namespace qb
