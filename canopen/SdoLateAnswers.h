#pragma once
// Requests an SDO client gave up on (timed out) that its server may still answer.
//
// SDO frames carry no transaction number: a server that stalled longer than the client's timeout
// (a stopped process, a blocked bus) later sends the answers it owes, and the late answer to "write
// 6200-01" looks exactly like the answer to the next write of 6200-01. So while any request is
// owed, the client first reads a probe object and drops every frame until the probe's own answer.
// A server answers its requests in order, so by then every late answer has come, or never will.
//
// Each object's owed requests are counted: a probe object that is owed k answers itself (earlier
// probes of it that timed out) has its own answer in the (k+1)-th frame naming it. The probes are
// objects every CiA 301 device has (0x1000, 0x1018 sub 1) or whose abort names them (0x1018 sub 2
// and 3); the one owed the fewest answers is used.

#include <array>
#include <cstdint>
#include <vector>

namespace ostrel::canopen {

struct SdoObject {
  std::uint16_t index = 0;
  std::uint8_t sub = 0;
  friend bool operator==(const SdoObject&, const SdoObject&) = default;
};

class SdoLateAnswers {
 public:
  // The last request sent for `object` went unanswered.
  void owe(SdoObject object);
  bool owed() const { return !owed_.empty(); }
  // The probe object owed the fewest answers.
  SdoObject probe() const;
  // A frame naming `probe` came while probing: false when it is a late answer to an earlier
  // request of it, true when it is the probe's own (nothing is owed any more).
  bool answersProbe(SdoObject probe);

 private:
  static constexpr std::array<SdoObject, 4> kProbes{{{0x1000, 0}, {0x1018, 1}, {0x1018, 2}, {0x1018, 3}}};
  struct Owed {
    SdoObject object;
    std::uint32_t count;
  };
  std::uint32_t countFor(SdoObject object) const;
  std::vector<Owed> owed_;  // a few entries: while any is owed only probes go out
};

}  // namespace ostrel::canopen
