#pragma once
// Hears every frame an engine receives, whatever its COB-ID: the engine dispatches by COB-ID, so
// this is a listener on each of the 2048, all calling one handler. For what watches a whole wire
// (a trace tap, a replay's ear, a test's peer). Must not outlive the engine.

#include <functional>
#include <memory>

#include "canopen/Engine.h"

namespace ostrel::canopen {

class EveryCobIdListener {
 public:
  using Handler = std::function<void(const can::Frame& frame, Micros now)>;

  EveryCobIdListener(Engine& engine, Handler handler);
  ~EveryCobIdListener();
  EveryCobIdListener(const EveryCobIdListener&) = delete;
  EveryCobIdListener& operator=(const EveryCobIdListener&) = delete;

 private:
  struct Ear final : FrameListener {
    void onFrame(const can::Frame& frame, Micros now) override { owner->handler_(frame, now); }
    EveryCobIdListener* owner = nullptr;
  };

  Engine& engine_;
  Handler handler_;
  std::unique_ptr<Ear[]> ears_;
};

}  // namespace ostrel::canopen
