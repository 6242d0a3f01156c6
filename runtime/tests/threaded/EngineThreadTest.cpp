// The real-time executor: the engine only ever runs on its thread, frames and tasks reach it
// in order, timers fire, and a flood is bounded. Waits below are failure guards on futures,
// never sleeps that let the protocol happen.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "runtime/EngineThread.h"

namespace ostrel::canopen {
namespace {

using runtime::EngineThread;

using namespace std::chrono_literals;
constexpr auto kGuard = 10s;

// A bus whose receiver the test drives by hand; it records what the engine sends.
class ManualBus final : public can::Bus {
 public:
  bool send(const can::Frame& frame) override {
    std::lock_guard lock(mutex_);
    sent_.push_back(frame.toString());
    return accept_;
  }
  void setReceiver(can::BusReceiver* receiver) override {
    std::lock_guard lock(mutex_);
    receiver_ = receiver;
  }
  can::BusState state() const override { return can::BusState::Connected; }

  void deliver(const char* text) { receiver()->onFrame(*can::Frame::parse(text)); }
  void changeState(can::BusState s) { receiver()->onBusState(s); }
  std::vector<std::string> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  void refuseSends() { accept_ = false; }
  bool hasReceiver() { return receiver() != nullptr; }

 private:
  can::BusReceiver* receiver() {
    std::lock_guard lock(mutex_);
    return receiver_;
  }
  std::mutex mutex_;
  can::BusReceiver* receiver_ = nullptr;
  std::vector<std::string> sent_;
  std::atomic<bool> accept_{true};
};

class Recorder final : public FrameListener {
 public:
  void onFrame(const can::Frame& frame, Micros) override { seen.push_back(frame.toString()); }
  std::vector<std::string> seen;  // engine thread only
};

TEST(EngineThreadTest, FramesAndTasksRunInOrderOnTheEngineThread) {
  ManualBus bus;
  EngineThread executor(bus);
  Recorder recorder;
  executor.call([&] {
    EXPECT_TRUE(executor.onEngineThread());
    executor.engine().subscribe(0x181, recorder);
  });
  EXPECT_FALSE(executor.onEngineThread());
  for (const char* f : {"181#01", "182#02", "181#03"}) bus.deliver(f);
  const auto seen = executor.call([&] { return recorder.seen; });
  EXPECT_EQ(seen, (std::vector<std::string>{"181#01", "181#03"}));
  // The frame nobody hears never reached the engine's thread; after the listener leaves, none does.
  EXPECT_EQ(executor.stats().framesUnheard, 1U);
  executor.call([&] { executor.engine().unsubscribe(recorder); });
  bus.deliver("181#04");
  EXPECT_EQ(executor.stats().framesUnheard, 2U);
  EXPECT_EQ(executor.call([&] { return executor.engine().counters().received; }), 2U);
}

TEST(EngineThreadTest, TimersFireOnTheClockAndSendsReachTheBus) {
  ManualBus bus;
  EngineThread executor(bus);
  std::promise<Micros> fired;
  std::unique_ptr<Timer> timer;
  const Micros armedAt = executor.call([&] {
    timer = std::make_unique<Timer>(executor.engine().timers(), [&](Micros now) {
      executor.engine().send(can::Frame::fromParts(0x080, {}, 0));
      fired.set_value(now);
    });
    timer->arm(executor.engine().now() + 20ms);
    return executor.engine().now();
  });
  auto when = fired.get_future();
  ASSERT_EQ(when.wait_for(kGuard), std::future_status::ready);
  EXPECT_GE(when.get() - armedAt, 20ms);
  executor.call([&] { timer.reset(); });
  EXPECT_EQ(bus.sent(), std::vector<std::string>{"080#"});
}

TEST(EngineThreadTest, BusStateChangesReachTheHookAndRefusedSendsAreCounted) {
  ManualBus bus;
  EngineThread executor(bus);
  std::promise<can::BusState> seen;
  executor.onBusStateChange([&](can::BusState s) { seen.set_value(s); });
  bus.changeState(can::BusState::BusOff);
  auto state = seen.get_future();
  ASSERT_EQ(state.wait_for(kGuard), std::future_status::ready);
  EXPECT_EQ(state.get(), can::BusState::BusOff);

  bus.refuseSends();
  executor.call([&] { executor.engine().send(can::Frame::fromParts(0x123, {1}, 1)); });
  EXPECT_EQ(executor.stats().sendFailed, 1u);
}

TEST(EngineThreadTest, AFloodBeyondTheQueueBoundIsDroppedAndCounted) {
  ManualBus bus;
  EngineThread executor(bus, {.maxQueuedFrames = 100});
  Recorder recorder;
  std::promise<void> release;
  std::promise<void> blocked;
  executor.post([&] {
    executor.engine().subscribe(0x181, recorder);
    blocked.set_value();
    release.get_future().wait();  // holds the engine thread while the flood arrives
  });
  blocked.get_future().wait();
  for (int i = 0; i < 250; ++i) bus.deliver("181#01");
  release.set_value();
  EXPECT_EQ(executor.call([&] { return recorder.seen.size(); }), 100u);
  EXPECT_EQ(executor.stats().framesDropped, 150u);
  executor.call([&] { executor.engine().unsubscribe(recorder); });
}

TEST(EngineThreadTest, DestroyedWithFramesQueuedDetachesFromTheBus) {
  ManualBus bus;
  auto executor = std::make_unique<EngineThread>(bus);
  for (int i = 0; i < 1000; ++i) bus.deliver("701#05");
  executor.reset();
  EXPECT_FALSE(bus.hasReceiver());
}

TEST(EngineThreadTest, TasksPostedBeforeDestructionStillRun) {
  ManualBus bus;
  std::atomic<int> ran{0};
  {
    EngineThread executor(bus);
    for (int i = 0; i < 1000; ++i) executor.post([&] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 1000);
}

// A frame is stamped when it arrives, but a task queued before it may run later and move the
// engine past that stamp: the frame is then heard at the engine's time, never earlier.
TEST(EngineThreadTest, TimeNeverRunsBackForAFrameStampedBeforeTheEngineMovedOn) {
  ManualBus bus;
  EngineThread executor(bus);
  struct Stamp final : FrameListener {
    void onFrame(const can::Frame&, Micros now) override { heardAt = now; }
    Micros heardAt{-1};
  } stamp;
  executor.call([&] { executor.engine().subscribe(0x181, stamp); });
  std::promise<void> blocked, release;
  executor.post([&, released = release.get_future().share()] {
    blocked.set_value();
    released.wait_for(kGuard);
  });
  ASSERT_EQ(blocked.get_future().wait_for(kGuard), std::future_status::ready);
  Micros taskRanAt{-1};
  executor.post([&] { taskRanAt = executor.engine().now(); });
  bus.deliver("181#01");
  // Let the clock pass the frame's stamp before the task runs (a few microseconds of spinning).
  const Micros delivered = executor.now();
  while (executor.now() <= delivered + 2us) {
  }
  release.set_value();
  executor.call([] {});
  EXPECT_GT(taskRanAt, delivered);
  EXPECT_GE(stamp.heardAt, taskRanAt);
  executor.call([&] { executor.engine().unsubscribe(stamp); });
}

}  // namespace
}  // namespace ostrel::canopen
