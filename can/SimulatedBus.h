#pragma once
// Any number of CAN endpoints in one process, joined by a simulated wire.
//
// A frame sent by one endpoint reaches every other endpoint, never the sender.
// - Without timing (bitrate 0) a frame is on the wire the moment it is sent and arrives at once;
//   frames arrive in send order.
// - With a bit rate, each endpoint has a FIFO transmit queue. Whenever the wire is idle, the
//   queue heads that are waiting arbitrate: the lowest identifier wins (a data frame beats a
//   remote request of the same identifier). The winner occupies the wire for frameTime() and
//   arrives at the others when its last bit has passed.
//
// Clock::Virtual: the bus never reads a clock. Its driver asks nextEvent() and calls runUntil();
// callbacks run inside runUntil().
// Clock::Real: without timing, send() delivers synchronously to the others; with timing (or a
// frame delayed by the fault hook) send() starts the transmission on an idle wire and a wire
// thread of the bus delivers at steady_clock times.
//
// Threads: every call may come from any thread. Callbacks run under the bus lock, so once
// setReceiver(nullptr), setState() or an endpoint's destructor has returned, no callback of
// that endpoint is running. Unlike the general Bus contract, a receiver here may call send()
// from inside a callback: it only queues, and the frame follows the current one. A callback
// must not wait for another thread that may be calling into this bus.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "can/BitTiming.h"
#include "can/Bus.h"
#include "can/Frame.h"

namespace ostrel::can {

class SimulatedEndpoint;

// What the wire does with one frame as it starts transmission (fault injection for tests).
struct WireFault {
  enum class Action : std::uint8_t {
    Pass,     // delivered as sent
    Drop,     // occupies the wire but reaches nobody
    Delay,    // arrives `delay` after its last bit; frames behind it may overtake it
    Corrupt,  // the others receive `replacement` instead (its own length on the wire)
  };
  Action action = Action::Pass;
  WireDuration delay{};
  Frame replacement;

  static WireFault pass() { return {}; }
  static WireFault drop() { return {Action::Drop, {}, {}}; }
  static WireFault delayBy(WireDuration d) { return {Action::Delay, d, {}}; }
  static WireFault corrupt(const Frame& f) { return {Action::Corrupt, {}, f}; }
};

class SimulatedBus {
 public:
  // Bus time: since the bus was created (Real) or virtual time starting at 0 (Virtual). In
  // nanoseconds to keep frame times exact; canopen::Micros converts to it implicitly.
  using Time = std::chrono::nanoseconds;
  enum class Clock : std::uint8_t { Virtual, Real };

  // Frames an endpoint may have between send() and delivery: above the 127 segments of an SDO
  // block, so a block transfer never meets a full queue on a healthy bus.
  static constexpr std::size_t kDefaultTransmitDepth = 256;

  struct Options {
    std::uint32_t bitrate_bps = 0;  // 0: no timing, a frame arrives at once
    Clock clock = Clock::Virtual;
    std::size_t transmitDepth = kDefaultTransmitDepth;
  };

  struct Counters {
    std::uint64_t sent = 0;       // frames send() accepted
    std::uint64_t refused = 0;    // send() returned false: off the bus or queue full
    std::uint64_t delivered = 0;  // frames that completed on the wire and reached the others
    std::uint64_t dropped = 0;    // frames the fault hook dropped
    std::uint64_t discarded = 0;  // queued frames thrown away: their endpoint left the bus
  };

  // Called with the lock held: must not call into the bus.
  using FaultHook = std::function<WireFault(const Frame&)>;

  SimulatedBus();
  explicit SimulatedBus(Options options);
  // Endpoints must be destroyed first. Joins the wire thread (Real clock).
  ~SimulatedBus();
  SimulatedBus(const SimulatedBus&) = delete;
  SimulatedBus& operator=(const SimulatedBus&) = delete;

  std::unique_ptr<SimulatedEndpoint> attach();

  Time now() const;
  // When runUntil() next has something to do: a delivery or an arbitration (now() if frames wait
  // for delivery without timing); nullopt when the bus is idle.
  std::optional<Time> nextEvent() const;
  // Virtual clock only: delivers every frame completing at or before `until`, in order
  // (including frames sent from callbacks meanwhile), then sets now() to `until`.
  void runUntil(Time until);

  void setFaultHook(FaultHook hook);
  Counters counters() const;
  const Options& options() const { return options_; }

 private:
  friend class SimulatedEndpoint;
  using Lock = std::unique_lock<std::recursive_mutex>;

  struct Delivery {
    Time due;
    std::uint64_t order;  // sequence of going on the wire: keeps send order among equal times
    Frame frame;
    const SimulatedEndpoint* sender;
  };
  static bool later(const Delivery& a, const Delivery& b);

  bool send(SimulatedEndpoint& sender, const Frame& frame);
  void detach(SimulatedEndpoint& endpoint);
  void discardQueue(SimulatedEndpoint& endpoint);

  Time clockNow() const;
  std::optional<Time> nextEventLocked() const;
  std::optional<Time> arbitrationTime() const;
  void process(Time until);
  void startTransmission(Time start);
  void putOnWire(SimulatedEndpoint& sender, const Frame& frame, Time start);
  void deliverFirst();
  void wireLoop();

  const Options options_;
  const std::chrono::steady_clock::time_point epoch_;
  mutable std::recursive_mutex mutex_;
  std::condition_variable_any wake_;
  std::vector<SimulatedEndpoint*> endpoints_;
  std::vector<Delivery> deliveries_;  // min-heap by (due, order)
  FaultHook faultHook_;
  Counters counters_;
  Time virtualNow_{0};
  Time wireFreeAt_{0};
  std::uint64_t nextOrder_ = 0;
  bool processing_ = false;         // a callback re-entering process() leaves the work to the loop
  Time wireWakesAt_ = Time::max();  // when the wire thread wakes next by itself (Real clock)
  bool stopping_ = false;
  std::thread wire_;
};

class SimulatedEndpoint final : public Bus {
 public:
  ~SimulatedEndpoint() override;
  SimulatedEndpoint(const SimulatedEndpoint&) = delete;
  SimulatedEndpoint& operator=(const SimulatedEndpoint&) = delete;

  bool send(const Frame& frame) override;
  void setReceiver(BusReceiver* receiver) override;
  BusState state() const override;
  // The frame on the wire finishes; the rest of the queue is discarded (counted).
  void dropUnsent() override;

  // Simulates the controller's state: the receiver hears onBusState. Bus-off and disconnected
  // endpoints refuse send(), receive nothing and lose the frames still queued; error-passive
  // ones keep working.
  void setState(BusState state);

 private:
  friend class SimulatedBus;
  struct Queued {
    Frame frame;
    SimulatedBus::Time since;  // arbitrates only for wire time from then on
  };
  explicit SimulatedEndpoint(SimulatedBus& bus) : bus_(bus) {}
  bool onBus() const { return state_ == BusState::Connected || state_ == BusState::ErrorPassive; }

  SimulatedBus& bus_;
  // All guarded by the bus lock.
  std::deque<Queued> queue_;
  std::size_t unfinished_ = 0;  // accepted and not yet delivered, dropped or discarded
  BusReceiver* receiver_ = nullptr;
  BusState state_ = BusState::Connected;
};

}  // namespace ostrel::can
