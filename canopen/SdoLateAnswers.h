#pragma once
// Whether an SDO client gave up on (timed out) a request that its server may still answer.
//
// SDO frames carry no transaction number: a server that stalled longer than the client's timeout
// (a stopped process, a blocked bus) later sends the answers it owes, and the late answer to "write
// 6200-01" looks exactly like the answer to the next write of 6200-01. So while anything is owed,
// the client first reads a probe object (0x1000, which every CiA 301 device has) and drops every
// frame until one names the probe.
//
// The first such frame settles it, even when it is the late answer to an earlier probe: a server
// answers in order, and while anything is owed only probes go out, so by then the request that
// timed out has been answered or never will be. What may still come are answers to earlier
// probes, reads of a constant object: equal to a fresh answer, and ignored by any transfer of
// another object. Waiting for the probe's own answer instead would never end for a server that
// never received the requests that timed out (a node that was absent).

#include <cstdint>

namespace ostrel::canopen {

struct SdoObject {
  std::uint16_t index = 0;
  std::uint8_t sub = 0;
  friend bool operator==(const SdoObject&, const SdoObject&) = default;
};

class SdoLateAnswers {
 public:
  static constexpr SdoObject kProbe{0x1000, 0};

  // A request went unanswered.
  void owe() { owed_ = true; }
  bool owed() const { return owed_; }
  // A frame naming the probe came while probing: nothing is owed any more.
  void probeAnswered() { owed_ = false; }

 private:
  bool owed_ = false;
};

}  // namespace ostrel::canopen
