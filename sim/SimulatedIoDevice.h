#pragma once
// A simulated CiA 401 I/O device on an engine, built from its EDS: what a person meets on a bus
// when an I/O module is plugged in.
//
// Services, configured from the dictionary:
//   NMT slave        boot-up, heartbeat every 0x1017 ms, node guarding
//   SDO server       0x600/0x580 + node ID, over the dictionary
//   EMCY producer    COB-ID 0x1014 (bit 31 set: no EMCY), inhibit time 0x1015
//   SYNC consumer    COB-ID 0x1005; every PDO is attached, the synchronous ones act on it
//   PDOs             one RPDO/TPDO per PDO the EDS defines (0x1400../0x1600.., 0x1800../0x1A00..)
//
// Inputs (sim/IoChannels.h) change by themselves in virtual time from boot() (sim/Patterns.h): a
// walking bit over the digital inputs every InputTiming::digitalStep and a sawtooth on every analog
// input every analogStep. Every change of the dictionary (inputs, outputs from RPDOs, SDO writes,
// the error register) is offered to the TPDOs as a change of state: event-driven ones send when
// their mapped data changed, type 0 at the next SYNC. On entering Operational every event-driven
// TPDO sends once, so that a master sees the inputs at once.
// Outputs are what RPDOs and SDO writes put in 0x6200 and 0x6411; the application reads them here.
//
// SDO writes that take effect at once (refusals: sim/CommunicationWriteRules.h):
//   0x1005 SYNC COB-ID, 0x1014 EMCY COB-ID and 0x1015 EMCY inhibit time;
//   0x1017 heartbeat period, restarted from the write;
//   PDO communication and mapping parameters: the PDO is reconfigured after every write;
//   0x6200 and 0x6411 outputs.
// NMT reset communication restores 0x1000..0x1FFF to the EDS values, reset node every object
// (the inputs keep following the pattern).
//
// Faults: raiseFault(code) sends EMCY `code` with its bits added to the error register 0x1001;
// the bits stay until clearFault() (EMCY 0x0000, error register 0) or an NMT reset. The device
// raises by itself:
//   0x2310 output overload  a write switched on every digital output: the device switches them all
//                           off again; the EMCY carries the refused pattern in bytes 3.. (group 1 first)
//   0x8210 PDO length       an RPDO shorter than its mapping
//   0x8250 RPDO timeout     an RPDO with an event timer (sub-index 5) missed its deadline
//
// Threads and lifetime: every call, construction included, on the engine's thread. The device must
// not outlive the engine and must be the only NMT slave on it. The event hook runs on that thread,
// inside the engine's receive() or advance() or the call that caused it, and must not destroy the
// device.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "canopen/Eds.h"
#include "canopen/EmcyProducer.h"
#include "canopen/Engine.h"
#include "canopen/NmtSlave.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/Rpdo.h"
#include "canopen/SdoServer.h"
#include "canopen/SyncConsumer.h"
#include "canopen/Tpdo.h"
#include "sim/DeviceEvent.h"
#include "sim/IoChannels.h"

namespace ostrel::sim {

// How fast the inputs change; 0 keeps that kind of input as it is.
struct InputTiming {
  canopen::Micros digitalStep = canopen::fromMillis(1500);  // the lit digital input moves on by one
  canopen::Micros analogStep = canopen::fromMillis(100);    // every analog input rises one sawtooth step
};

class SimulatedIoDevice final : private canopen::ObjectAccess {
 public:
  using EventHook = std::function<void(const DeviceEvent&)>;

  struct Loaded {
    std::unique_ptr<SimulatedIoDevice> device;  // null when the EDS could not be read
    canopen::EdsError error;                    // why, when device is null
  };

  // `eds` must have been read for `nodeId` (1..127), its $NODEID resolved to it.
  SimulatedIoDevice(canopen::Engine& engine, std::uint8_t nodeId, canopen::EdsDevice eds, InputTiming timing = {});
  SimulatedIoDevice(const SimulatedIoDevice&) = delete;
  SimulatedIoDevice& operator=(const SimulatedIoDevice&) = delete;

  static Loaded load(canopen::Engine& engine, std::uint8_t nodeId, const std::filesystem::path& eds,
                     InputTiming timing = {});

  // Power-on: the boot-up message, then Pre-operational with its heartbeat; the inputs start
  // changing from now.
  void boot();

  // Sends EMCY `code` (not 0x0000: that is clearFault()) with `detail` as the manufacturer-specific
  // bytes, and keeps the code's error-register bits set.
  void raiseFault(std::uint16_t code, const canopen::EmcyManufacturerBytes& detail = {});
  // Clears every fault: error register 0, EMCY 0x0000.
  void clearFault();

  void setEventHook(EventHook hook) { hook_ = std::move(hook); }

  std::uint8_t nodeId() const { return nodeId_; }
  canopen::NmtState state() const { return nmt_.state(); }
  std::uint8_t errorRegister() const;
  const IoChannels& channels() const { return io_; }
  const canopen::ObjectDictionary& dictionary() const { return od_; }

 private:
  template <class Pdo>
  struct PdoSlot {
    std::uint16_t commIndex;
    std::uint16_t mapIndex;
    std::unique_ptr<Pdo> pdo;
  };

  canopen::SdoAbort read(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t>& out) override;
  canopen::SdoAbort write(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data) override;

  template <class Pdo>
  void addPdos(const std::vector<canopen::EdsPdo>& pdos, std::uint16_t communication, std::uint16_t mapping,
               std::vector<PdoSlot<Pdo>>& slots);
  void installWriteRules();
  template <class Pdo>
  void installPdoRules(const std::vector<PdoSlot<Pdo>>& slots, canopen::PdoDirection direction);
  void applyCommunication();
  void applyWrite(std::uint16_t index);
  void applyHeartbeat();
  void applySync();
  void applyEmcy();
  template <class Pdo>
  void configure(PdoSlot<Pdo>& slot);

  void onReset(canopen::NmtCommand reset);
  void listenToSyncWhileOperational(canopen::NmtState state);
  void onStateChange(canopen::NmtState state);
  void restore(std::uint16_t first, std::uint16_t last);

  // The input step due at `now`; re-arms `timer` for the next one.
  std::uint64_t stepAt(canopen::Timer& timer, canopen::Micros period, canopen::Micros now);
  void updateInputs();
  void offerChanges();
  void outputsWritten();
  void reportOutputChanges();

  void sendEmcy(std::uint16_t code, std::uint8_t registerBits, const canopen::EmcyManufacturerBytes& detail);
  std::uint32_t value32(std::uint16_t index, std::uint8_t sub, std::uint32_t absent) const;
  std::string nameOf(std::uint16_t index, std::uint8_t sub) const;
  void report(DeviceEventKind kind, std::string text);

  canopen::Engine& engine_;
  std::uint8_t nodeId_;
  InputTiming timing_;
  canopen::ObjectDictionary od_;
  const canopen::ObjectDictionary defaults_;  // the EDS values, for NMT resets
  std::map<std::uint16_t, std::string> objectNames_;
  std::map<std::uint32_t, std::string> subNames_;
  IoChannels io_{od_};
  canopen::NmtSlave nmt_;
  canopen::SdoServer sdo_;
  canopen::EmcyProducer emcy_;
  canopen::SyncConsumer sync_;
  std::vector<PdoSlot<canopen::Rpdo>> rpdos_;
  std::vector<PdoSlot<canopen::Tpdo>> tpdos_;
  canopen::Timer digitalTimer_;
  canopen::Timer analogTimer_;
  canopen::Micros bootedAt_{0};
  std::uint64_t digitalStep_ = 0;
  std::uint64_t analogStep_ = 0;
  std::uint64_t lastDigitalOutputs_ = 0;
  std::vector<std::int16_t> lastAnalogOutputs_;
  canopen::NmtState lastState_ = canopen::NmtState::Initialising;
  bool emcyEnabled_ = true;
  EventHook hook_;
};

}  // namespace ostrel::sim
