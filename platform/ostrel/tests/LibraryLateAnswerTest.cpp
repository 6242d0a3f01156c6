// A node that stalls longer than the SDO timeout, then works off its backlog one request at a
// time: no call may report success from an answer that belonged to an earlier request.
#include <deque>

#include "canopen/MemberListener.h"
#include "canopen/SdoFrames.h"
#include "canopen/TimerQueue.h"
#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }

// An SDO server of node kNode with the device type and one output byte, 0x6200 sub 1. It takes
// requests in arrival order, one every kServiceTime, but none before `resumeAt`.
class StallingNode {
 public:
  static constexpr canopen::Micros kServiceTime = 10ms;

  StallingNode(canopen::Engine& engine, canopen::Micros resumeAt)
      : engine_(engine), resumeAt_(resumeAt), next_(engine.timers(), [this](canopen::Micros now) { serve(now); }) {
    listener_.listen(0x600 + kNode);
  }
  std::uint8_t output = 0x10;

 private:
  void onRequest(const can::Frame& frame, canopen::Micros now) {
    backlog_.push_back(frame.padded());
    if (!next_.armed()) next_.arm(std::max(now, resumeAt_) + kServiceTime);
  }
  void serve(canopen::Micros now) {
    const canopen::sdo::Payload r = backlog_.front();
    backlog_.pop_front();
    const bool isOutput = canopen::sdo::addresses(r, 0x6200, 1);
    if (r[0] == 0x2F && isOutput) {  // expedited write of one byte
      output = r[4];
      answer(canopen::sdo::withMultiplexer(0x60, 0x6200, 1));
    } else if (r[0] == 0x40 && isOutput) {
      answer(canopen::sdo::withMultiplexer(0x4F, 0x6200, 1, output));
    } else if (r[0] == 0x40 && canopen::sdo::addresses(r, 0x1000, 0)) {
      answer(canopen::sdo::withMultiplexer(0x43, 0x1000, 0, 0x000F0191));
    }  // an abort has no answer
    if (!backlog_.empty()) next_.arm(now + kServiceTime);
  }
  void answer(const canopen::sdo::Payload& p) { engine_.send(can::Frame::fromParts(0x580 + kNode, p)); }

  canopen::Engine& engine_;
  const canopen::Micros resumeAt_;
  canopen::MemberListener<StallingNode, &StallingNode::onRequest> listener_{engine_, *this};
  canopen::Timer next_;
  std::deque<canopen::sdo::Payload> backlog_;
};

TEST_F(VirtualSlot, AfterATimeoutACallSucceedsOnlyFromItsOwnAnswer) {
  ASSERT_EQ(start(), kOk);
  StallingNode node(peer(), now() + 1500ms);
  std::uint8_t byte = 0x0F, reply[OSTREL_SDO_REPLY_MAX]{};
  std::uint16_t replyLength = 0;
  // The node is stalled: the write is given up on and stays in its backlog.
  EXPECT_EQ(Ostrel_SdoWrite(kSlot, kNode, 0x6200, 1, 1, &byte, &replyLength, reply, kMode),
            code(ResultCode::SdoTimeout));

  // It resumes while the next write waits: its late confirmation of 0F must not confirm 11.
  byte = 0x11;
  EXPECT_EQ(Ostrel_SdoWrite(kSlot, kNode, 0x6200, 1, 1, &byte, &replyLength, reply, kMode), kOk);
  EXPECT_EQ(node.output, 0x11);
  std::uint32_t length = 0;
  std::uint8_t data[OSTREL_SDO_READ_MAX]{};
  EXPECT_EQ(Ostrel_SdoRead(kSlot, kNode, 0x6200, 1, &length, data, kMode), kOk);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(data[0], 0x11);
}

}  // namespace
}  // namespace ostrel::library::test
