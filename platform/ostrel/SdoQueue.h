#pragma once
// The SDO client of one node, taking requests in turn: callers on several threads may each ask
// for a transfer, and each runs once the previous one has ended. Every request ends with its
// callback, by success, abort or timeout.
//
// Runs on the slot's engine thread; must not outlive the engine.

#include <cstdint>
#include <deque>
#include <vector>

#include "canopen/SdoClient.h"

namespace ostrel::library {

class SdoQueue {
 public:
  // Uploads larger than maxUpload are aborted (OutOfMemory) and reported so.
  SdoQueue(canopen::Engine& engine, std::uint8_t nodeId, std::size_t maxUpload);
  SdoQueue(const SdoQueue&) = delete;
  SdoQueue& operator=(const SdoQueue&) = delete;

  void upload(std::uint16_t index, std::uint8_t sub, canopen::Micros timeout, canopen::SdoClient::Done done);
  void download(std::uint16_t index, std::uint8_t sub, std::vector<std::uint8_t> data, canopen::Micros timeout,
                canopen::SdoClient::Done done);
  bool idle() const { return !client_.busy() && waiting_.empty(); }

 private:
  struct Request {
    std::uint16_t index;
    std::uint8_t sub;
    bool download;
    std::vector<std::uint8_t> data;
    canopen::Micros timeout;
    canopen::SdoClient::Done done;
  };
  void enqueue(Request request);
  void startNext();

  canopen::SdoClient client_;
  std::deque<Request> waiting_;
};

}  // namespace ostrel::library
