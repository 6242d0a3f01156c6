// The PDO store's per-node lists: declaration order, a COB-ID declared again under another node
// (it moves, keeping its data), and a node dropped without touching the others.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/ostrel/PdoStore.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::library {
namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::uint16_t>;

struct PdoStoreFixture : ::testing::Test {
  runtime::LoopbackNetwork net;
  canopen::Engine& own = net.addEngine();
  canopen::Engine& peer = net.addEngine();
  std::mutex lock;
  PdoStore store{own, lock};

  void receive(std::uint16_t cobId, std::uint8_t value) {
    const std::uint8_t data[] = {value};
    peer.send(*can::Frame::make(cobId, data));
    net.settle();
  }
};

TEST_F(PdoStoreFixture, ANodesListsFollowDeclarationsMovesAndDrops) {
  ASSERT_TRUE(store.declare(1, PdoDirection::Transmit, 0x181, 1));
  ASSERT_TRUE(store.declare(1, PdoDirection::Transmit, 0x281, 1));
  ASSERT_TRUE(store.declare(1, PdoDirection::Receive, 0x201, 1));
  ASSERT_TRUE(store.declare(2, PdoDirection::Transmit, 0x182, 1));
  receive(0x281, 0x2A);

  // Declared again: to the end of the new node's list, off the old one, its data kept.
  ASSERT_TRUE(store.declare(2, PdoDirection::Transmit, 0x281, 1));
  EXPECT_EQ(store.cobIds(1, PdoDirection::Transmit), Ids{0x181});
  EXPECT_EQ(store.cobIds(2, PdoDirection::Transmit), (Ids{0x182, 0x281}));
  EXPECT_EQ(store.cobIds(1, PdoDirection::Receive), Ids{0x201});
  ASSERT_TRUE(store.take(0x281));
  EXPECT_EQ(store.take(0x281)->data[0], 0x2A);

  store.dropNode(1);
  EXPECT_EQ(store.cobIds(1, PdoDirection::Transmit), Ids{});
  EXPECT_EQ(store.cobIds(1, PdoDirection::Receive), Ids{});
  EXPECT_EQ(store.cobIds(2, PdoDirection::Transmit), (Ids{0x182, 0x281}));
  receive(0x181, 1);  // no longer followed
  EXPECT_FALSE(store.take(0x181));
  receive(0x182, 7);
  EXPECT_EQ(store.take(0x182)->data[0], 7);

  EXPECT_FALSE(store.declare(1, PdoDirection::Transmit, 0x800, 1)) << "not an 11-bit COB-ID";
  EXPECT_FALSE(store.declare(129, PdoDirection::Transmit, 0x183, 1)) << "not a node ID";
  EXPECT_EQ(store.cobIds(129, PdoDirection::Transmit), Ids{});
}

}  // namespace
}  // namespace ostrel::library
