// The two addresses the game opens of its own (the store page from the rate control, the privacy
// policy from the settings) reach the system only as web addresses, each as one argument of the
// opener: a hostile value in the settings is refused, and nothing of it is run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/GameSettings.h"
#include "gameplay/MenuController.h"
#include "gameplay/ShareAndRate.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/HostileAddresses.h"
#include "platform/device/WebAddress.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "support/GameHarness.h"

namespace quembly::test {
namespace {

class AddressOpeningTest : public testing::Test {
 protected:
  AddressOpeningTest() : saved_(GameSettings::Current()) {
    qb::DeviceOverrides overrides;
    overrides.opener = "xdg-open";
    overrides.spawn = [this](const std::vector<std::string>& argv, std::string&) {
      runs_.push_back(argv);
      return true;
    };
    device_ = std::make_unique<qb::DesktopDevice>(overrides);
    qb::ServiceSlot<qb::Device>::Offer(device_.get());
    menu_ = qb::GameObject::Create("MenuController")->AddComponent<MenuController>();
    rate_ = qb::GameObject::Create("ShareAndRate")->AddComponent<ShareAndRate>();
    game_.Frames(2);
  }
  ~AddressOpeningTest() override {
    qb::ServiceSlot<qb::Device>::Withdraw(device_.get());
    GameSettings::Current() = saved_;
  }

  // Opens the privacy page and rates (the probe fails offline, and the store page opens anyway),
  // with both set to `address`; the argument vectors the device ran.
  std::vector<std::vector<std::string>> OpenBoth(const std::string& address) {
    runs_.clear();
    GameSettings::Current().privacyPolicyUrl = address;
    GameSettings::Current().storeUrl = address;
    menu_->Open_PrivacyPolicy();
    rate_->RateUs();
    game_.Frames(3);
    return runs_;
  }

  GameHarness game_;  // offline
  GameSettings saved_;
  std::unique_ptr<qb::DesktopDevice> device_;
  std::vector<std::vector<std::string>> runs_;
  MenuController* menu_ = nullptr;
  ShareAndRate* rate_ = nullptr;
};

TEST_F(AddressOpeningTest, HostileSettingsNeverReachTheOpener) {
  const std::vector<std::string> hostile = qb::test::HostileAddresses();
  ASSERT_GE(hostile.size(), 50u);
  qb::LogCapture log;
  for (const std::string& address : hostile) {
    const auto runs = OpenBoth(address);
    EXPECT_TRUE(runs.empty()) << qb::QuoteForLog(address) << " was run as " << qb::QuoteForLog(runs.front().back());
  }
  EXPECT_EQ(log.Count("refused to open"), 2 * static_cast<int>(hostile.size()));
}

TEST_F(AddressOpeningTest, WebAddressesOpenAsOneArgumentEach) {
  for (const std::string address : {"https://store.quembly.example/store/apps/details?id=com.quembly.game",
                                    "http://127.0.0.1:8080/privacy?x=$(id)&y=;id;#frag"}) {
    SCOPED_TRACE(address);
    const auto runs = OpenBoth(address);
    ASSERT_EQ(runs.size(), 2u) << "the privacy page and the store page";
    for (const auto& argv : runs) EXPECT_EQ(argv, (std::vector<std::string>{"xdg-open", address}));
  }
}

}  // namespace
}  // namespace quembly::test
