#pragma once
// The module as a CANopen device under its own node ID: boot-up, NMT slave (starting itself
// into Operational after power-on), an SDO server whose every request goes to the application's handlers, and the
// device's own PDOs: a receive PDO whose frames go to the output handler, and a transmit PDO
// whose remote requests go to the remote handler and are answered with the PDO's data.
//
// The data a transmit PDO answers with: those its remote handler sends on it while the request
// is handled; else, for transmit PDO 1 declared without mapping entries (CiA 401's default
// mapping, 0x6000 sub 1 and 2), the controller's 16 digital inputs, held for the request so
// that its handler reads the same; else the data the application last sent on it (none: an
// empty frame).
//
// Runs on the slot's engine thread; must not outlive the engine.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "canopen/NmtSlave.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/SdoServer.h"
#include "platform/ostrel/PdoStore.h"
#include "platform/ostrel/ResultCode.h"
#include "platform/plovan/Controller.h"

namespace ostrel::library {

// One SDO request as the handlers see it, and their answer.
struct SdoRequest {
  bool write = false;
  std::uint16_t index = 0;
  std::uint8_t sub = 0;
  std::span<const std::uint8_t> data;  // a write's data
  bool answered = false;
  canopen::SdoAbort abort = canopen::SdoAbort::None;
  std::vector<std::uint8_t> reply;  // a read's answer
};

class DeviceHandlers {
 public:
  // Each returns false when no handler is installed for the kind of request.
  virtual bool onSdoRequest(SdoRequest& request) = 0;
  virtual bool onOutputPdo(std::uint16_t cobId, std::span<const std::uint8_t> data) = 0;
  virtual bool onRemotePdo(std::uint16_t cobId) = 0;

 protected:
  ~DeviceHandlers() = default;
};

class DeviceSide final : private canopen::ObjectAccess {
 public:
  // An SDO request no handler serves: the object is not there.
  static constexpr canopen::SdoAbort kNoHandler = canopen::SdoAbort::NoObject;
  // A handler returned without answering.
  static constexpr canopen::SdoAbort kUnanswered = canopen::SdoAbort::General;
  // The longest write a handler can be told of (its length is fetched in one byte); its SDO
  // server refuses longer writes with LengthTooHigh before any handler runs.
  static constexpr std::size_t kMaxWriteLength = 0xFF;

  DeviceSide(canopen::Engine& engine, std::uint8_t nodeId, DeviceHandlers& handlers, plovan::Controller& controller);
  ~DeviceSide();
  DeviceSide(const DeviceSide&) = delete;
  DeviceSide& operator=(const DeviceSide&) = delete;

  std::uint8_t nodeId() const { return slave_.nodeId(); }
  // Declares one of the device's own PDOs, number 1..512 of its direction, with entryCount
  // mapping entries.
  ResultCode declarePdo(PdoDirection direction, std::uint16_t cobId, std::uint16_t number, std::uint8_t entryCount);
  // Data the application sent on cobId: a transmit PDO answers remote requests with them.
  void noteSent(std::uint16_t cobId, std::span<const std::uint8_t> data);

 private:
  struct OwnPdo;
  canopen::SdoAbort read(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t>& out) override;
  canopen::SdoAbort write(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data) override;
  canopen::SdoAbort serve(SdoRequest& request);
  void onPdoFrame(OwnPdo& pdo, const can::Frame& frame);
  void answerRemoteRequest(OwnPdo& pdo);

  canopen::Engine& engine_;
  DeviceHandlers& handlers_;
  plovan::Controller& controller_;
  canopen::NmtSlave slave_;
  canopen::SdoServer server_;
  std::vector<std::uint8_t> readAnswer_;  // what the server sends for the last read
  std::map<std::uint16_t, std::unique_ptr<OwnPdo>> pdos_;
};

}  // namespace ostrel::library
