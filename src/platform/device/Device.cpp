#include "platform/device/Device.h"

namespace qb {
namespace {
Device* g_device = nullptr;
}
Device* Device::Current() { return g_device; }
void Device::Use(Device* device) { g_device = device; }
}  // namespace qb
