// The facade game code calls: where its calls land.
#include <gtest/gtest.h>

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PlayerPrefs.h"

namespace qb {
namespace {

// Checks that the static PlayerPrefs calls act on whichever store sits in the ServiceSlot, and on
// a different one when no store is offered. Tests fill the slot with Offer and empty it with
// WithdrawOffer. Both withdraw the pointer remembered in offered_ first, so a fixture has at most
// one store of its own in the slot. TearDown withdraws it too, because the slot is static and
// would otherwise carry the offer into the next test.
class PlayerPrefsTest : public testing::Test {
 protected:
  void TearDown() override { ServiceSlot<PreferenceStore>::Withdraw(offered_); }
  void Offer(PreferenceStore* store) {
    ServiceSlot<PreferenceStore>::Withdraw(offered_);
    offered_ = store;
    ServiceSlot<PreferenceStore>::Offer(store);
  }
  void WithdrawOffer() {
    ServiceSlot<PreferenceStore>::Withdraw(offered_);
    offered_ = nullptr;
  }
  PreferenceStore* offered_ = nullptr;
};

TEST_F(PlayerPrefsTest, CallsReachTheChosenStore) {
  MemoryPreferenceStore store;
  store.SetInt("Current_Level", 6);
  Offer(&store);
  EXPECT_EQ(&PlayerPrefs::Store(), &store);

  EXPECT_EQ(PlayerPrefs::GetInt("Current_Level", 1), 6);
  // The store has no such key, so this 1 is the caller's default coming back.
  EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("BestScore"), 0);
  EXPECT_EQ(PlayerPrefs::GetString("incomplete_level"), "");
  EXPECT_EQ(PlayerPrefs::GetString("All_level_Txt", "fallback"), "fallback");

  PlayerPrefs::SetInt("Current_Level", 7);
  PlayerPrefs::SetString("incomplete_level", "4 4");
  EXPECT_EQ(store.GetInt("Current_Level"), 7);
  EXPECT_EQ(store.GetString("incomplete_level"), "4 4");
  EXPECT_TRUE(PlayerPrefs::HasKey("incomplete_level"));

  PlayerPrefs::DeleteKey("incomplete_level");
  EXPECT_FALSE(store.HasKey("incomplete_level"));
  EXPECT_FALSE(PlayerPrefs::HasKey("incomplete_level"));
}

TEST_F(PlayerPrefsTest, WithNoStoreChosenABuiltInMemoryStoreServes) {
  MemoryPreferenceStore chosen;
  WithdrawOffer();
  PlayerPrefs::SetInt("facade_test_key", 3);
  EXPECT_EQ(PlayerPrefs::GetInt("facade_test_key"), 3);

  Offer(&chosen);
  EXPECT_FALSE(PlayerPrefs::HasKey("facade_test_key")) << "values are not copied between stores";

  WithdrawOffer();
  EXPECT_NE(&PlayerPrefs::Store(), &chosen);
  EXPECT_EQ(PlayerPrefs::GetInt("facade_test_key"), 3) << "the built-in store keeps its values";
  // The built-in store keeps its values between offers, so the key is removed here instead of
  // lingering for later tests.
  PlayerPrefs::DeleteKey("facade_test_key");
}

}  // namespace
}  // namespace qb
