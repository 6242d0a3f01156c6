// Frame dispatch while listeners come and go: a listener handling a frame may remove itself or
// others on the same COB-ID (an application removing a node from inside a handler), also from a
// frame the engine hears from itself inside that handler.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "canopen/Engine.h"

namespace ostrel::canopen {
namespace {

struct NoWire final : FrameSink {
  void send(const can::Frame&) override {}
};

class Probe final : public FrameListener {
 public:
  Probe(Engine& e, std::vector<int>& log, int name) : engine_(e), log_(log), name_(name) {}
  ~Probe() { engine_.unsubscribe(*this); }
  void onFrame(const can::Frame&, Micros) override {
    log_.push_back(name_);
    if (action) action();
  }
  std::function<void()> action;

 private:
  Engine& engine_;
  std::vector<int>& log_;
  int name_;
};

// An engine whose frames go nowhere, and the order in which its probes heard each frame.
struct EngineDispatchTest : ::testing::Test {
  std::unique_ptr<Probe> probe(int name) { return std::make_unique<Probe>(engine, heard, name); }

  NoWire wire;
  Engine engine{wire};
  std::vector<int> heard;
};

TEST_F(EngineDispatchTest, AListenerMayDestroyTheNextOneOnItsCobId) {
  auto a = probe(1);
  auto b = probe(2);
  auto c = probe(3);
  // Subscribed in reverse, so dispatch calls them 1, 2, 3.
  engine.subscribe(0x183, *c);
  engine.subscribe(0x183, *b);
  engine.subscribe(0x183, *a);
  a->action = [&] { b.reset(); };
  engine.receive(*can::Frame::parse("183#01"), Micros{0});
  EXPECT_EQ(heard, (std::vector<int>{1, 3}));
}

// What another thread may ask before waking the engine for a frame: heard while any listener
// remains on the COB-ID, moved listeners included, and not once the last one leaves.
TEST_F(EngineDispatchTest, AnIdIsHeardWhileAnyListenerRemainsOnIt) {
  auto a = probe(1);
  auto b = probe(2);
  EXPECT_FALSE(engine.hears(0x183));
  engine.subscribe(0x183, *a);
  engine.subscribe(0x183, *b);
  EXPECT_TRUE(engine.hears(0x183));
  engine.subscribe(0x7FF, *a);  // moved
  EXPECT_TRUE(engine.hears(0x183));
  EXPECT_TRUE(engine.hears(0x7FF));
  b.reset();
  EXPECT_FALSE(engine.hears(0x183));
  EXPECT_FALSE(engine.hears(0x184));
  a.reset();
  EXPECT_FALSE(engine.hears(0x7FF));
}

TEST_F(EngineDispatchTest, RemovalsInsideANestedDispatchKeepTheOuterOneValid) {
  auto first = probe(1);
  auto second = probe(2);
  auto own = probe(9);
  engine.subscribe(0x183, *second);
  engine.subscribe(0x183, *first);
  engine.subscribe(0x080, *own);
  // The first listener makes the engine hear its own SYNC; that listener removes the second.
  first->action = [&] { engine.hearOwn(*can::Frame::parse("080#")); };
  own->action = [&] { second.reset(); };
  engine.receive(*can::Frame::parse("183#01"), Micros{0});
  EXPECT_EQ(heard, (std::vector<int>{1, 9}));
  first->action = [&] { first.reset(); };  // and itself, as before
  engine.receive(*can::Frame::parse("183#02"), Micros{0});
  EXPECT_EQ(heard, (std::vector<int>{1, 9, 1}));
}

}  // namespace
}  // namespace ostrel::canopen
