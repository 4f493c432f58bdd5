// The one rule by which services are reached, whatever order they are destroyed in: the
// current one is the most recently offered one still there, never a dead one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ServiceSlot.h"

namespace qb {
namespace {

struct Probe {
  char name;
};

struct OutOfOrderCase {
  std::string withdrawn;  // the order the three offers (a, b, c, made in that order) end in
  std::string current;    // the current one after each withdrawal; '-' for none
};

class ServiceSlotTest : public testing::TestWithParam<OutOfOrderCase> {};

TEST_P(ServiceSlotTest, TheCurrentIsTheLatestOfferStillStanding) {
  Probe probes[3] = {{'a'}, {'b'}, {'c'}};
  for (Probe& p : probes) ServiceSlot<Probe>::Offer(&p);
  ASSERT_EQ(ServiceSlot<Probe>::Current(), &probes[2]);
  const OutOfOrderCase& c = GetParam();
  std::string seen;
  for (char name : c.withdrawn) {
    ServiceSlot<Probe>::Withdraw(&probes[name - 'a']);
    Probe* now = ServiceSlot<Probe>::Current();
    seen += now ? now->name : '-';
  }
  EXPECT_EQ(seen, c.current);
}

INSTANTIATE_TEST_SUITE_P(Orders, ServiceSlotTest,
                         testing::Values(OutOfOrderCase{"cba", "ba-"},  // newest first
                                         OutOfOrderCase{"abc", "cc-"},  // oldest first
                                         OutOfOrderCase{"bca", "ca-"},  // from the middle
                                         OutOfOrderCase{"cab", "bb-"}, OutOfOrderCase{"acb", "cb-"}));

TEST(ServiceSlotEngineTest, AnEngineDestroyedOutOfOrderLeavesNoDeadCurrentEngine) {
  auto first = std::make_unique<Engine>();
  auto second = std::make_unique<Engine>();
  EXPECT_EQ(&Engine::Current(), second.get());
  first.reset();
  EXPECT_EQ(&Engine::Current(), second.get()) << "the newer engine stays current";
  Engine* kept = second.get();
  auto third = std::make_unique<Engine>();
  EXPECT_EQ(&Engine::Current(), third.get());
  third.reset();
  EXPECT_EQ(&Engine::Current(), kept) << "the one made before it takes over";
  second.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr) << "not the first engine, long gone";
}

TEST(ServiceSlotEngineTest, WithdrawingNothingChangesNothing) {
  Probe only{'x'};
  ServiceSlot<Probe>::Offer(&only);
  ServiceSlot<Probe>::Withdraw(nullptr);
  EXPECT_EQ(ServiceSlot<Probe>::Current(), &only);
  ServiceSlot<Probe>::Withdraw(&only);
  EXPECT_EQ(ServiceSlot<Probe>::Current(), nullptr);
}

}  // namespace
}  // namespace qb
