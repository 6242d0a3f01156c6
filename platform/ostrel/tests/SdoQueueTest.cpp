// Requests queued for one node: each ends by its own timeout, counted from when it was asked
// for, however many wait before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ostrel/SdoQueue.h"
#include "runtime/LoopbackNetwork.h"

namespace ostrel::library {
namespace {

using namespace std::chrono_literals;
using canopen::Micros;

TEST(SdoQueueTest, CallsOnAnAbsentNodeEachEndByTheirOwnTimeout) {
  runtime::LoopbackNetwork net;
  canopen::Engine& master = net.addEngine();
  SdoQueue queue(master, 9, 52);
  std::vector<Micros> ended;
  const auto record = [&](const canopen::SdoResult& r) {
    EXPECT_EQ(r.abort, canopen::SdoAbort::Timeout);
    ended.push_back(net.now());
  };
  for (int caller = 0; caller < 8; ++caller) queue.upload(0x1000, 0, 1s, record);
  net.runFor(500ms);
  queue.download(0x6200, 1, {0x11}, 1s, record);
  net.runFor(5s);

  EXPECT_EQ(ended, (std::vector<Micros>{1s, 1s, 1s, 1s, 1s, 1s, 1s, 1s, 1500ms}));
  // Only the first read was sent; the write, started at 1 s, got no answer to its probe by 1.5 s.
  EXPECT_EQ(net.wire(), (std::vector<std::string>{"609#4000100000000000", "609#8000100000000405",
                                                  "609#4000100000000000", "609#8000100000000405"}));
  EXPECT_TRUE(queue.idle());
}

}  // namespace
}  // namespace ostrel::library
