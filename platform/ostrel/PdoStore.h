#pragma once
// The last data of every PDO COB-ID a slot knows, with a "new since the last read" flag, and the
// receive and transmit PDOs declared for each node. Frames on a known COB-ID are kept whether
// they come from the node or from another master; nothing here transmits.
//
// Declared and fed on the slot's engine thread; must not outlive the engine. Its data are read
// from any thread: every member takes the lock it is given (the Master's view lock), which the
// engine also takes for each PDO it stores, so every member costs the same whatever the number
// of nodes: entries are found by COB-ID, and each node keeps its own lists.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "canopen/Engine.h"

namespace ostrel::library {

enum class PdoDirection : std::uint8_t { Receive = 0, Transmit = 1 };  // as the node sees it

struct PdoSnapshot {
  std::array<std::uint8_t, 8> data{};
  std::uint8_t length = 0;
  bool fresh = false;  // arrived since the previous read
};

class PdoStore {
 public:
  // One entry per 11-bit COB-ID at most.
  static constexpr std::size_t kMaxCobIds = 0x800;

  PdoStore(canopen::Engine& engine, std::mutex& lock) : engine_(engine), mutex_(lock) {}
  PdoStore(const PdoStore&) = delete;
  PdoStore& operator=(const PdoStore&) = delete;

  // Declares a PDO of a node; mappedBytes 0 when its mapping is not known. Declaring a COB-ID
  // again moves it to this node and direction, keeping its data; false for a COB-ID above 0x7FF
  // or a node ID outside 1..127.
  bool declare(std::uint8_t nodeId, PdoDirection direction, std::uint16_t cobId, std::uint8_t mappedBytes);
  void dropNode(std::uint8_t nodeId);

  // The node's PDO COB-IDs of one direction, in declaration order.
  std::vector<std::uint16_t> cobIds(std::uint8_t nodeId, PdoDirection direction) const;
  // The length a remote request for cobId asks for (CiA 301: the PDO's length): the declared
  // mapping's, else that of the last frame seen, else 0.
  std::uint8_t requestLength(std::uint16_t cobId) const;
  // The last frame on cobId, clearing its fresh flag; nullopt when nothing has arrived.
  std::optional<PdoSnapshot> take(std::uint16_t cobId);

 private:
  struct Entry final : canopen::FrameListener {
    Entry(PdoStore& s, std::uint8_t node, PdoDirection dir, std::uint8_t bytes)
        : store(s), nodeId(node), direction(dir), mapped(bytes) {}
    ~Entry() { store.engine_.unsubscribe(*this); }
    void onFrame(const can::Frame& frame, canopen::Micros now) override;
    PdoStore& store;
    std::uint8_t nodeId;
    PdoDirection direction;
    std::uint8_t mapped;
    bool received = false;
    PdoSnapshot last;
  };

  using CobIdList = std::vector<std::uint16_t>;  // in declaration order
  CobIdList& listOf(std::uint8_t nodeId, PdoDirection direction) {
    return declared_[nodeId][static_cast<std::size_t>(direction)];
  }

  canopen::Engine& engine_;
  std::mutex& mutex_;
  std::array<std::unique_ptr<Entry>, kMaxCobIds> entries_;  // by COB-ID
  std::array<std::array<CobIdList, 2>, 128> declared_;      // by node ID and direction
};

}  // namespace ostrel::library
