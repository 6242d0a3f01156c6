// The controller's ports and I/O modules: configuration strings field by field, handles that
// stay refused once closed, the I/O calls' checks, and the inputs the module holds for a request.
#include <gtest/gtest.h>

#include <thread>

#include "ostrel/PlovanSDK.h"
#include "platform/plovan/Controller.h"

namespace ostrel::plovan {
namespace {

TEST(PortConfigTest, EveryFieldIsChecked) {
  EXPECT_EQ(parsePortConfig(""), PortConfig{});
  EXPECT_EQ(parsePortConfig("COM1:,115200,N,8,1"), (PortConfig{1, 115200, 'N', 8, 1}));
  EXPECT_EQ(parsePortConfig("COM4:,9600,E,7,2"), (PortConfig{4, 9600, 'E', 7, 2}));
  for (const char* bad :
       {"COM1", "COM1:", "COM0:,115200,N,8,1", "COMA:,115200,N,8,1", "COM1,115200,N,8,1", "COM1:,115201,N,8,1",
        "COM1:,,N,8,1", "COM1:,115200,X,8,1", "COM1:,115200,NN,8,1", "COM1:,115200,N,9,1", "COM1:,115200,N,8,3",
        "COM1:,115200,N,8,1,", "COM1:,+9600,N,8,1", "com1:,115200,N,8,1", " COM1:,115200,N,8,1"})
    EXPECT_FALSE(parsePortConfig(bad)) << bad;
}

struct ControllerFixture : ::testing::Test {
  std::chrono::microseconds now{0};
  Controller controller{[this] { return now; }};
};

TEST_F(ControllerFixture, PortsOpenOnceAndStaleHandlesAreRefused) {
  const std::int32_t internal = controller.open("");
  const std::int32_t com1 = controller.open("COM1:,115200,N,8,1");
  EXPECT_GT(internal, 0);
  EXPECT_GT(com1, 0);
  EXPECT_NE(internal, com1);
  EXPECT_EQ(controller.open("COM1:,9600,N,8,1"), -1);  // busy
  EXPECT_EQ(controller.open("COM5:,9600,N,8,1"), -1);  // the controller has four
  EXPECT_EQ(controller.open(nullptr), -1);
  EXPECT_TRUE(controller.close(com1));
  EXPECT_FALSE(controller.close(com1));
  EXPECT_FALSE(controller.isOpen(com1));
  const std::int32_t again = controller.open("COM1:,115200,N,8,1");
  EXPECT_NE(again, com1);
  EXPECT_TRUE(controller.isOpen(internal));
}

TEST_F(ControllerFixture, DigitalIoChecksHandleSlotAndChannels) {
  const std::int32_t h = controller.open("");
  std::uint32_t value = 0;
  EXPECT_EQ(controller.writeDO(h, 1, 16, 0x18001), PLOVAN_OK);
  EXPECT_EQ(controller.readDO(h, 1, 16, &value), PLOVAN_OK);
  EXPECT_EQ(value, 0x8001u);  // 16 channels
  EXPECT_EQ(controller.readDO(h, 2, 16, &value), PLOVAN_BAD_SLOT);
  EXPECT_EQ(controller.readDI(h, 1, 16, &value), PLOVAN_BAD_SLOT);
  EXPECT_EQ(controller.readDI(h, 2, 8, &value), PLOVAN_BAD_CHANNELS);
  EXPECT_EQ(controller.readDI(h + 1000, 2, 16, &value), PLOVAN_BAD_HANDLE);
  EXPECT_EQ(controller.readDI(h, 2, 16, nullptr), PLOVAN_BAD_POINTER);

  // The inputs move: a sweep over bits 0..7 every 250 ms, seconds in bits 8..15.
  EXPECT_EQ(controller.readDI(h, 2, 16, &value), PLOVAN_OK);
  EXPECT_EQ(value, 0x0001u);
  now = std::chrono::milliseconds(2750);
  EXPECT_EQ(controller.readDI(h, 2, 16, &value), PLOVAN_OK);
  EXPECT_EQ(value, 0x0208u);
}

// The module answers a remote request with the inputs it holds while the request's handler reads
// them: the two must be the same even when the inputs move on in between.
TEST_F(ControllerFixture, AHoldKeepsItsThreadsInputsStillWhileTheyMoveOn) {
  const std::int32_t h = controller.open("");
  const auto readOnThisThread = [&] {
    std::uint32_t value = 0;
    EXPECT_EQ(controller.readDI(h, 2, 16, &value), PLOVAN_OK);
    return value;
  };
  const auto readOnAnotherThread = [&] {
    std::uint32_t value = 0;
    std::thread([&] { controller.readDI(h, 2, 16, &value); }).join();
    return value;
  };
  now = std::chrono::milliseconds(1000);
  {
    const Controller::InputHold hold(controller);
    EXPECT_EQ(hold.inputs(), 0x0110u);
    now = std::chrono::milliseconds(2250);
    {
      const Controller::InputHold nested(controller);
      EXPECT_EQ(nested.inputs(), 0x0110u);
    }
    EXPECT_EQ(readOnThisThread(), 0x0110u);
    EXPECT_EQ(readOnAnotherThread(), 0x0202u);
  }
  EXPECT_EQ(readOnThisThread(), 0x0202u);
}

TEST(SdkTest, TheCFunctionsReachTheProcessController) {
  const std::int32_t h = uart_Open("COM2:,19200,O,8,2");
  ASSERT_GT(h, 0);
  EXPECT_EQ(plovan_WriteDO(h, 1, 16, 0x55), PLOVAN_OK);
  std::uint32_t value = 0;
  EXPECT_EQ(plovan_ReadDO(h, 1, 16, &value), PLOVAN_OK);
  EXPECT_EQ(value, 0x55u);
  EXPECT_EQ(uart_Close(h), 0);
  EXPECT_EQ(uart_Close(h), -1);
  EXPECT_EQ(plovan_ReadDI(h, 2, 16, &value), PLOVAN_BAD_HANDLE);
}

}  // namespace
}  // namespace ostrel::plovan
