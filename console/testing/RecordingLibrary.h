#pragma once
// A recording double of the master library and the controller SDK, linked into the programs'
// console tests in their place. While a RecordingLibrary exists, every operation it stands for
// appends one line with its exact arguments to calls() — "Ostrel_NodeAdd(0, 3, 1, 15, 200, 1)" —
// and returns the result the test scripted for it (0 unless told). Only one exists at a time.
// Operations may be called from several threads at once while the script stays as it is.
// Operations called with none in place end the test process with a message.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/Ostrel.h"

namespace ostrel::console::testing {

class RecordingLibrary {
 public:
  RecordingLibrary();
  ~RecordingLibrary();
  RecordingLibrary(const RecordingLibrary&) = delete;
  RecordingLibrary& operator=(const RecordingLibrary&) = delete;

  static RecordingLibrary& current();

  // The result of every later call of the operation ("Ostrel_MasterInit", …).
  void answer(const std::string& operation, std::uint16_t code) { codes_[operation] = code; }
  // uart_Open's handle (7 unless told).
  void answerPort(std::int32_t handle) { port_ = handle; }
  // What Ostrel_SdoRead writes to the data (and its length), Ostrel_SdoWrite to the reply and
  // Ostrel_PdoRemote to the answer.
  // The length may exceed the bytes given: the library's word for it, as a faulty one might say.
  void answerData(std::vector<std::uint8_t> bytes, std::uint32_t length) {
    data_ = std::move(bytes);
    dataLength_ = length;
  }

  // What Ostrel_PdoRead hands over for the COB-ID: its result (15, nothing received yet, for a
  // COB-ID with no answer; answer() does not apply), the ready flag, the data and its length
  // (which may exceed the data).
  struct PdoAnswer {
    std::uint16_t code = OSTREL_OK;
    std::uint8_t ready = 1;
    std::vector<std::uint8_t> bytes{};
    std::uint8_t length = 0;
  };
  void answerPdo(std::uint16_t cobId, PdoAnswer answer) { pdos_[cobId] = std::move(answer); }
  const PdoAnswer* pdo(std::uint16_t cobId) const;

  // What the node operations hand over for any node: its NMT state (Ostrel_NodeStateGet), EMCY
  // COB-ID and data (Ostrel_EmcyIdGet, Ostrel_EmcyRead), and the COB-IDs of its receive and
  // transmit PDOs with the count reported (which may exceed them, as a faulty library might).
  struct NodeAnswer {
    std::uint8_t nmtState = 0;
    std::uint16_t emcyId = 0;
    std::vector<std::uint8_t> emcy{};
    std::vector<std::uint16_t> rxPdos{};
    std::vector<std::uint16_t> txPdos{};
    std::optional<std::uint8_t> txCount{};  // unset: txPdos' size
  };
  void answerNode(NodeAnswer answer) { node_ = std::move(answer); }
  const NodeAnswer& node() const { return node_; }

  // What Ostrel_SlotBindingText says of the slot ("sim (default)" unless told). Not recorded as a
  // call: asking changes nothing in the library.
  void answerBinding(std::uint8_t slot, std::string text) { bindings_[slot] = std::move(text); }
  std::string binding(std::uint8_t slot) const;
  // What Ostrel_LastErrorText says of the slot (nothing unless told), not recorded either.
  void answerLastError(std::uint8_t slot, std::string text) { lastErrors_[slot] = std::move(text); }
  std::string lastError(std::uint8_t slot) const;

  // The request the fetch operations deliver (Ostrel_SdoReadRequestGet, Ostrel_SdoWriteRequestGet,
  // Ostrel_OutputPdoGet, Ostrel_RemotePdoGet), with their result.
  struct Request {
    std::uint16_t code = OSTREL_OK;
    std::uint8_t slot = 0;
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint16_t cobId = 0;
    std::vector<std::uint8_t> data{};
    std::uint8_t length = 0;
  };
  void answerRequest(Request request) { request_ = std::move(request); }
  const Request& request() const { return request_; }
  // The handler an Ostrel_…IsrInstall installed ("SdoRead", "SdoWrite", "OutputPdo", "RemotePdo"), or null.
  using Handler = void (*)();
  Handler handler(const std::string& kind) const;
  void install(const std::string& kind, Handler installed) { handlers_[kind] = installed; }
  // The controller's digital I/O: what plovan_ReadDI reads, and the DO module's outputs.
  std::atomic<std::uint32_t> inputs = 0;
  std::atomic<std::uint32_t> outputs = 0;

  // The node's SYNC COB-ID (Ostrel_SyncIdGet; a successful Ostrel_SyncIdChange sets it) and the
  // master's SYNC table as Ostrel_SyncListGet fills it, entry by entry (at most five, entries
  // after an empty one included).
  struct SyncEntry {
    std::uint16_t cobId;
    std::uint16_t period;
    std::uint32_t count;
  };
  std::uint16_t syncId = 0x80;
  std::vector<SyncEntry> syncTable;

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // Called with each call's line as it is recorded, on the calling thread, to see what else holds
  // at that moment. Set it while no operation runs.
  void watch(std::function<void(const std::string& call)> watcher) { watcher_ = std::move(watcher); }

  // Used by the operations.
  std::uint16_t record(const std::string& operation, const std::string& arguments);
  std::int32_t port() const { return port_; }
  const std::vector<std::uint8_t>& data() const { return data_; }
  std::uint32_t dataLength() const { return dataLength_; }

 private:
  std::mutex callsLock_;  // handlers record from the library's threads
  std::vector<std::string> calls_;
  std::function<void(const std::string&)> watcher_;
  std::map<std::string, std::uint16_t> codes_;
  std::int32_t port_ = 7;
  std::vector<std::uint8_t> data_;
  std::uint32_t dataLength_ = 0;
  std::map<std::uint16_t, PdoAnswer> pdos_;
  std::map<std::uint8_t, std::string> bindings_;
  std::map<std::uint8_t, std::string> lastErrors_;
  NodeAnswer node_;
  Request request_;
  std::map<std::string, Handler> handlers_;
};

}  // namespace ostrel::console::testing
