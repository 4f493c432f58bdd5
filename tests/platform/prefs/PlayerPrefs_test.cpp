// The facade game code calls: where its calls land.
#include <gtest/gtest.h>

#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/PlayerPrefs.h"

namespace qb {
namespace {

class PlayerPrefsTest : public testing::Test {
 protected:
  void TearDown() override { PlayerPrefs::Use(nullptr); }
};

TEST_F(PlayerPrefsTest, CallsReachTheChosenStore) {
  MemoryPreferenceStore store;
  store.SetInt("Current_Level", 6);
  PlayerPrefs::Use(&store);
  EXPECT_EQ(&PlayerPrefs::Store(), &store);

  EXPECT_EQ(PlayerPrefs::GetInt("Current_Level", 1), 6);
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
  PlayerPrefs::Use(nullptr);
  PlayerPrefs::SetInt("facade_test_key", 3);
  EXPECT_EQ(PlayerPrefs::GetInt("facade_test_key"), 3);

  PlayerPrefs::Use(&chosen);
  EXPECT_FALSE(PlayerPrefs::HasKey("facade_test_key")) << "values are not copied between stores";

  PlayerPrefs::Use(nullptr);
  EXPECT_NE(&PlayerPrefs::Store(), &chosen);
  EXPECT_EQ(PlayerPrefs::GetInt("facade_test_key"), 3) << "the built-in store keeps its values";
  PlayerPrefs::DeleteKey("facade_test_key");
}

}  // namespace
}  // namespace qb
