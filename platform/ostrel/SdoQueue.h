#pragma once
// The SDO client of one node, taking requests in turn: callers on several threads may each ask
// for a transfer, and each runs once the previous one has ended. Every request ends with its
// callback, by success, abort or timeout. A request's timeout counts from when it was asked
// for: one still waiting at its deadline ends then, with Timeout and without a frame, and one
// started late has only the rest of its time for the node's first answer.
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
    canopen::Micros deadline;
    canopen::SdoClient::Done done;
  };
  void enqueue(std::uint16_t index, std::uint8_t sub, bool download, std::vector<std::uint8_t> data,
               canopen::Micros timeout, canopen::SdoClient::Done done);
  void startNext();
  // Ends the waiting requests whose deadline has come.
  void expire(canopen::Micros now);
  static void timedOut(Request& r);
  void armExpiry();

  canopen::Engine& engine_;
  canopen::SdoClient client_;
  std::deque<Request> waiting_;
  canopen::Timer expiry_;
};

}  // namespace ostrel::library
