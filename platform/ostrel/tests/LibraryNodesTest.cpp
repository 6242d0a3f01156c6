// Adding nodes through the C operations: the active add against a device of ours, the response
// time an absent node is given, passive adds in listen mode, and nodes described by EDS files.
#include <filesystem>
#include <fstream>

#include "platform/ostrel/tests/VirtualSlot.h"

namespace ostrel::library::test {
namespace {

constexpr std::uint16_t code(ResultCode r) { return toCode(r); }

// The count starts at 0xEE so that a call leaving it untouched shows up, and it is clipped to
// OSTREL_PDO_IDS_MAX before copying, so a large count never reads past ids.
std::vector<std::uint16_t> pdoIds(std::uint8_t node, bool receive) {
  std::uint8_t count = 0xEE;
  std::uint16_t ids[OSTREL_PDO_IDS_MAX]{};
  const std::uint16_t r = receive ? Ostrel_RxPdoIdsGet(kSlot, node, &count, ids, kMode)
                                  : Ostrel_TxPdoIdsGet(kSlot, node, &count, ids, kMode);
  EXPECT_EQ(r, kOk);
  return {ids, ids + std::min<std::size_t>(count, OSTREL_PDO_IDS_MAX)};
}

using Nodes = VirtualSlot;

TEST_F(Nodes, AnActiveAddStartsTheNodeWithItsDefaultPdosAndEmcy) {
  ASSERT_EQ(start(), kOk);
  addDevice(kNode);
  // Mode 1 is the active add, which the listening test refuses. Node value 0 with a unit of 200 ms
  // gives a response time of 200 ms.
  EXPECT_EQ(Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode), kOk);
  EXPECT_EQ(Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode), code(ResultCode::NodeAlreadyAdded));
  // One second lets the node reach its state and send its first frames.
  run(1s);
  std::uint8_t state = 0;
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kNode, &state, kMode), kOk);
  // 0x05 is the CANopen operational state.
  EXPECT_EQ(state, 0x05);
  // Node 3's predefined transmit PDOs are 0x180, 0x280, 0x380 and 0x480 plus the node ID; its EMCY
  // ID is 0x80 plus the node ID, 0x83.
  EXPECT_EQ(pdoIds(kNode, false), (std::vector<std::uint16_t>{0x183, 0x283, 0x383, 0x483}));
  EXPECT_EQ(pdoIds(kNode, true), std::vector<std::uint16_t>{});
  std::uint16_t emcy = 0;
  EXPECT_EQ(Ostrel_EmcyIdGet(kSlot, kNode, &emcy, kMode), kOk);
  EXPECT_EQ(emcy, 0x83);

  // After removal the node is unknown to every operation, and a second removal fails the same way.
  EXPECT_EQ(Ostrel_NodeRemove(kSlot, kNode, kMode), kOk);
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kNode, &state, kMode), code(ResultCode::NodeNotAdded));
  EXPECT_EQ(Ostrel_NodeRemove(kSlot, kNode, kMode), code(ResultCode::NodeNotAdded));
}

TEST_F(Nodes, AnAbsentNodeIsGivenTheResponseUnitTimesOnePlusItsValue) {
  ASSERT_EQ(start(), kOk);
  struct Case {
    std::uint16_t nodeValue, unit_ms;
    canopen::Micros responseTime;
  };
  // Worked cases: 200 × (1 + 0) = 200 ms, 200 × (1 + 4) = 1000 ms, 1000 × (1 + 2) = 3000 ms. Node
  // 9 has no device, so each add waits out the full time.
  for (const Case c : {Case{0, 200, 200ms}, Case{4, 200, 1000ms}, Case{2, 1000, 3000ms}}) {
    const canopen::Micros from = now();
    EXPECT_EQ(Ostrel_NodeAdd(kSlot, 9, 1, c.nodeValue, c.unit_ms, kMode), code(ResultCode::NodeNotAnswering));
    // From the probe's last bit on the wire, some 100 µs after the call.
    EXPECT_GE(now() - from, c.responseTime);
    // The upper bound allows the probe's transmission plus at most 1 ms of slack.
    EXPECT_LT(now() - from, c.responseTime + 1ms);
  }
}

TEST_F(Nodes, AListeningSlotAddsPassivelyAndTransmitsNothing) {
  ASSERT_EQ(start(), kOk);
  recordWire();
  EXPECT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
  // Once listening, a request to set 0 is refused with InvalidArgument.
  EXPECT_EQ(Ostrel_ListenModeSet(kSlot, 0, kMode), code(ResultCode::InvalidArgument));
  // A listening slot refuses the active add (mode 1) but accepts the passive one (mode 2).
  EXPECT_EQ(Ostrel_NodeAdd(kSlot, kNode, 1, 0, 200, kMode), code(ResultCode::ListenOnly));
  EXPECT_EQ(Ostrel_NodeAdd(kSlot, kNode, 2, 0, 200, kMode), kOk);
  std::uint8_t state = 0;
  // A passively added node has no state until its heartbeat arrives.
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kNode, &state, kMode), code(ResultCode::NodeStateUnknown));

  const std::uint8_t data[1]{1};
  std::uint32_t length = 0;
  std::uint8_t buffer[OSTREL_SDO_READ_MAX];
  EXPECT_EQ(Ostrel_PdoWrite(kSlot, 0x203, 0, 1, data, kMode), code(ResultCode::ListenOnly));
  EXPECT_EQ(Ostrel_SyncSend(kSlot, 0x80, 10, 0, kMode), code(ResultCode::ListenOnly));
  EXPECT_EQ(Ostrel_SdoRead(kSlot, kNode, 0x1000, 0, &length, buffer, kMode), code(ResultCode::ListenOnly));
  // A heartbeat of node 3 reporting state 0x05.
  send("703#05");
  run(1s);
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kNode, &state, kMode), kOk);
  EXPECT_EQ(state, 0x05);
  run(4s);  // silent for longer than the supervision time (1.5 s)
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, kNode, &state, kMode), code(ResultCode::NodeLost));
  // The wire holds only the frame the test itself sent: the slot transmitted nothing.
  EXPECT_EQ(takeWire(), std::vector<std::string>{"703#05"});
}

class EdsNodes : public VirtualSlot {
 protected:
  ~EdsNodes() override { std::filesystem::remove(file_); }
  // A file of the test's own with these contents.
  const char* write(const std::string& text) {
    // The file path is kept in file_ so that the destructor removes it.
    file_ = testFilePath(".eds");
    std::ofstream(file_) << text;
    // The pointer refers into file_ and stays valid until the next write or the fixture's end.
    return file_.c_str();
  }
  std::uint16_t addWithEds(std::uint8_t node, const char* path) {
    return Ostrel_NodeAddWithEds(kSlot, node, path, 0, 200, kMode);
  }

 private:
  std::filesystem::path file_;
};

// Reading the EDS gives PDOs 1 and 2 in each direction at their predefined IDs for node 5, with
// its EMCY ID at 0x80 + 5 = 0x85.
TEST_F(EdsNodes, TheValidPdosOfTheEdsAreFollowed) {
  ASSERT_EQ(start(), kOk);
  ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);  // added passively: no device needed
  ASSERT_EQ(addWithEds(5, OSTREL_EDS_DIR "/ostrel_dio3232.eds"), kOk);
  // RPDO 3, 4 and TPDO 3, 4 have COB-ID bit 31 set.
  EXPECT_EQ(pdoIds(5, true), (std::vector<std::uint16_t>{0x205, 0x305}));
  EXPECT_EQ(pdoIds(5, false), (std::vector<std::uint16_t>{0x185, 0x285}));
  std::uint16_t emcy = 0;
  EXPECT_EQ(Ostrel_EmcyIdGet(kSlot, 5, &emcy, kMode), kOk);
  EXPECT_EQ(emcy, 0x85);
}

TEST_F(EdsNodes, AreAddedActivelyWhenTheSlotDoesNotListen) {
  ASSERT_EQ(start(), kOk);
  // Without listen mode the add is active, and no device answers node 5.
  EXPECT_EQ(addWithEds(5, OSTREL_EDS_DIR "/ostrel_dio3232.eds"), code(ResultCode::NodeNotAnswering));
}

TEST_F(EdsNodes, TakeTheirEmcyCobIdFromObject1014) {
  ASSERT_EQ(start(), kOk);
  ASSERT_EQ(Ostrel_ListenModeSet(kSlot, 1, kMode), kOk);
  ASSERT_EQ(addWithEds(6, write("[DeviceInfo]\nVendorNumber=0x4F2\n[MandatoryObjects]\nSupportedObjects=3\n1=0x1000\n"
                                "2=0x1001\n3=0x1018\n[1000]\nDataType=0x0007\nAccessType=ro\n[1001]\nDataType=0x0005\n"
                                "AccessType=ro\n[1018]\nObjectType=0x9\n[1018sub0]\nDataType=0x0005\nAccessType=ro\n"
                                "DefaultValue=1\n[1018sub1]\nDataType=0x0007\nAccessType=ro\n"
                                "[OptionalObjects]\nSupportedObjects=1\n1=0x1014\n"
                                "[1014]\nParameterName=COB-ID EMCY\nObjectType=0x7\nDataType=0x0007\n"
                                "AccessType=rw\nDefaultValue=$NODEID+0x100\n")),
            kOk);
  std::uint16_t emcy = 0;
  EXPECT_EQ(Ostrel_EmcyIdGet(kSlot, 6, &emcy, kMode), kOk);
  // DefaultValue $NODEID+0x100 for node 6 gives 0x106, taking the place of the predefined 0x86.
  EXPECT_EQ(emcy, 0x106);
}

TEST_F(EdsNodes, AMissingOrMalformedFileAddsNothing) {
  ASSERT_EQ(start(), kOk);
  EXPECT_EQ(addWithEds(5, "/nonexistent/ostrel.eds"), code(ResultCode::EdsMissing));
  EXPECT_EQ(addWithEds(5, write("this is no EDS\n")), code(ResultCode::EdsInvalid));
  std::uint8_t state = 0;
  // Neither failed add left node 5 behind.
  EXPECT_EQ(Ostrel_NodeStateGet(kSlot, 5, &state, kMode), code(ResultCode::NodeNotAdded));
}

}  // namespace
}  // namespace ostrel::library::test
