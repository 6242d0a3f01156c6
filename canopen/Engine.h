#pragma once
// The passive CANopen core of one node (master, device, or both) on one bus.
//
// The engine reacts to "frame received at T" (receive) and "time is now T" (advance), sends
// through an injected FrameSink and reports its next deadline. It owns no thread, clock or
// socket: an executor calls it from one thread at a time. Services (NMT, SDO, PDO, SYNC,
// EMCY, supervision) are separate objects constructed on an Engine; they subscribe to their
// COB-IDs and arm timers here, and unsubscribe when destroyed. They must not outlive it.

#include <array>
#include <atomic>
#include <cstdint>

#include "can/Frame.h"
#include "canopen/NmtState.h"
#include "canopen/Time.h"
#include "canopen/TimerQueue.h"

namespace ostrel::canopen {

// Whether the peer's next frame comes at once: an SDO request's answer, or the client's next
// request after a server's response.
enum class Reply : std::uint8_t { None, Follows };

class FrameSink {
 public:
  virtual void send(const can::Frame& frame) = 0;
  // The frame just sent has an answer coming at once: a thread may stay awake for it.
  virtual void replyFollows() {}
  // Forgets the frames sent that are still waiting for the wire (the engine has begun to only
  // listen). A sink that puts frames on the wire at once has none.
  virtual void dropUnsent() {}

 protected:
  ~FrameSink() = default;
};

// Anything that wants the frames of one COB-ID. Several listeners may share a COB-ID; a
// listener hears one COB-ID at a time (a service needing several holds several listeners).
class FrameListener {
 public:
  virtual void onFrame(const can::Frame& frame, Micros now) = 0;

 protected:
  FrameListener() = default;
  ~FrameListener() = default;
  FrameListener(const FrameListener&) = delete;
  FrameListener& operator=(const FrameListener&) = delete;

 private:
  friend class Engine;
  static constexpr std::uint16_t kNone = 0xFFFF;
  FrameListener* nextOnId_ = nullptr;
  std::uint16_t cobId_ = kNone;
};

class Engine {
 public:
  struct Counters {
    std::uint64_t received = 0;    // frames handed to receive()
    std::uint64_t unlistened = 0;  // ... of which no service wanted
    std::uint64_t sent = 0;        // frames passed to the sink
    std::uint64_t suppressed = 0;  // frames not sent because the engine only listens
  };

  explicit Engine(FrameSink& sink);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // One frame from the bus, received at `now`.
  void receive(const can::Frame& frame, Micros now);
  // Runs everything due at or before `now`; returns the next deadline (kNever: none).
  Micros advance(Micros now);
  Micros nextDeadline() const { return timers_.next(); }
  // The latest time given to receive() or advance(): "now" for calls made between them.
  Micros now() const { return now_; }

  // Transmits unless listen-only; false when the frame was suppressed.
  bool send(const can::Frame& frame, Reply reply = Reply::None);
  // Delivers a frame this engine itself sent to its own listeners (a SYNC producer's own
  // synchronous PDOs), as a controller with self-reception would.
  void hearOwn(const can::Frame& frame);

  // Listen-only: nothing at all is transmitted from now on, not even frames sent earlier that
  // still wait for the wire; everything received is still processed.
  void setListenOnly(bool on);
  bool listenOnly() const { return listenOnly_; }

  // The NMT state of the node this engine is. Its PDOs work only in Operational and its SDO
  // server not while Stopped. An engine without an NmtSlave is a master and stays Operational;
  // one with an NmtSlave is a device, and all its PDOs, those its application uses as a
  // master included, follow that device's state.
  NmtState nmtState() const { return nmtState_; }
  void setNmtState(NmtState s) { nmtState_ = s; }

  // Subscribing a listener that already hears another COB-ID moves it. While it handles a
  // frame, a listener may unsubscribe (or destroy) itself and others.
  void subscribe(std::uint16_t cobId, FrameListener& listener);
  void unsubscribe(FrameListener& listener);
  // Whether a listener takes frames on `cobId`. Safe from any thread: what feeds the engine from
  // another thread may drop a frame nobody here hears instead of waking the engine for it (so a
  // frame that arrives before a subscription has taken effect is not heard).
  bool hears(std::uint16_t cobId) const {
    return (heard_[(cobId & can::kMaxId) / 64].load(std::memory_order_relaxed) >> (cobId % 64) & 1U) != 0;
  }

  TimerQueue& timers() { return timers_; }
  const Counters& counters() const { return counters_; }

 private:
  void dispatch(const can::Frame& frame, Micros now);
  void noteHeard(std::uint16_t cobId);

  // The listener a running dispatch calls next; kept valid by unsubscribe().
  struct DispatchCursor {
    FrameListener* next;
    DispatchCursor* outer;
  };

  FrameSink& sink_;
  TimerQueue timers_;
  std::array<FrameListener*, can::kMaxId + 1> listeners_{};
  std::array<std::atomic<std::uint64_t>, (can::kMaxId + 1) / 64> heard_{};  // a bit per COB-ID with listeners
  Counters counters_;
  DispatchCursor* cursors_ = nullptr;
  Micros now_{0};
  NmtState nmtState_ = NmtState::Operational;
  bool listenOnly_ = false;
};

}  // namespace ostrel::canopen
