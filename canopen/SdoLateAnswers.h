#pragma once
// Requests an SDO client gave up on (timed out) that its server may still answer.
//
// SDO frames carry no transaction number: a server that stalled longer than the client's timeout
// (a stopped process, a blocked bus) later sends the answers it owes, and the late answer to
// "write 6200-01" looks exactly like the answer to the next write of 6200-01. So while any
// request is owed, the client first reads a probe object that none of the owed requests named
// and discards everything until the probe's own answer (its value or an abort naming it). A
// server answers its requests in order, so by then every late answer has come, or never will.
//
// The probes are objects every CiA 301 device has (0x1000, 0x1018 sub 1) or whose abort names
// them; at most kProbes - 1 owed requests are remembered, so one probe is always free. (Owed
// requests beyond those are older than the ones kept and answered before them.)

#include <array>
#include <cstddef>
#include <cstdint>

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
  bool owed() const { return count_ != 0; }
  // A probe none of the owed requests named.
  SdoObject probe() const;
  // The probe's answer came: nothing is owed any more.
  void clear() { count_ = 0; }

 private:
  static constexpr std::array<SdoObject, 4> kProbes{{{0x1000, 0}, {0x1018, 1}, {0x1018, 2}, {0x1018, 3}}};
  std::array<SdoObject, kProbes.size() - 1> owed_{};  // the most recent, oldest first
  std::size_t count_ = 0;
};

}  // namespace ostrel::canopen
