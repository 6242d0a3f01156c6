#pragma once
// The SDO server of CiA 301: serves one client's uploads and downloads of the objects behind an
// ObjectAccess, expedited, segmented (size indicated or not) and by block transfer with CRC.
//
// Threads: the engine's. An upload reads the object once, at the initiate, and sends a copy, so
// the application may change it meanwhile; a download writes the object once, at the end, and a
// refusal of the write reaches the client as the abort it returns.
//
// Decisions beyond CiA 301:
// - Nothing is answered while the engine is Stopped or only listens; an open transfer then
//   ends silently at its timeout.
// - An initiate request while a transfer is open starts the new transfer (the client has given
//   up on the old one). Inside a block download's sub-block every frame is a segment (any
//   byte 0 is a valid sequence number) except the abort 0x80.
// - An abort from the client ends the open transfer, whatever object it names.
// - Aborts always carry the index and sub-index of the current (or last) transfer, also for an
//   unexpected request while none is open.
// - A block upload whose object is at most the client's protocol switch threshold is served as
//   an expedited or segmented upload.

#include <cstddef>
#include <cstdint>
#include <span>

#include "canopen/Engine.h"
#include "canopen/MemberListener.h"
#include "canopen/ObjectDictionary.h"
#include "canopen/SdoBlock.h"
#include "canopen/SdoBuffer.h"
#include "canopen/SdoChannel.h"
#include "canopen/SdoFrames.h"

namespace ostrel::canopen {

struct SdoServerConfig {
  SdoChannel channel;
  // Without progress from the client (finite); in a block transfer repeated frames do not restart it.
  Micros timeout = fromMillis(1000);
  // Downloads larger than this are refused with downloadTooLarge, as soon as their size is told or
  // their data pass it: the most memory a client can make the server hold. OutOfMemory where the
  // limit is the server's memory; LengthTooHigh where it is the most the objects take.
  std::size_t maxDownloadSize = 65536;
  SdoAbort downloadTooLarge = SdoAbort::OutOfMemory;
  std::uint8_t blockSize = sdo::kMaxBlockSize;  // segments per sub-block asked for in block downloads, 1..127

  static SdoServerConfig forNode(std::uint8_t nodeId) { return {.channel = SdoChannel::forNode(nodeId)}; }
};

class SdoServer {
 public:
  // A block size outside 1..127 is clamped into it. objects must outlive the server.
  SdoServer(Engine& engine, ObjectAccess& objects, SdoServerConfig config);
  SdoServer(const SdoServer&) = delete;
  SdoServer& operator=(const SdoServer&) = delete;

  // A transfer is open: the server waits for the client's next frame.
  bool busy() const { return state_ != State::Idle; }
  const SdoServerConfig& config() const { return config_; }

 private:
  // Each state waits for one kind of client frame.
  enum class State : std::uint8_t {
    Idle,
    DownloadSegment,        // answered an initiate download or a segment, awaiting t<<4|n<<1|c
    UploadSegment,          // answered an initiate upload or a segment, awaiting 0x60|t<<4
    BlockDownloadSubBlock,  // receiving segments
    BlockDownloadEnd,       // acknowledged the last segment, awaiting 0xC1|n<<2 crc
    BlockUploadStart,       // answered the initiate, awaiting 0xA3
    BlockUploadSubBlock,    // sent a sub-block, awaiting its ack
    BlockUploadEnd,         // sent 0xC1|n<<2 crc, awaiting 0xA1
  };

  void onRequest(const can::Frame& frame, Micros now);
  void onInitiateDownload(const sdo::Payload& p);
  void onDownloadSegment(const sdo::Payload& p);
  void onInitiateUpload(const sdo::Payload& p);
  void onUploadSegment(const sdo::Payload& p);
  void onInitiateBlockDownload(const sdo::Payload& p);
  void onBlockDownloadSegment(const sdo::Payload& p);
  void onBlockDownloadEnd(const sdo::Payload& p);
  void onInitiateBlockUpload(const sdo::Payload& p);
  void onBlockUpload(const sdo::Payload& p);
  // Reads the object of the transfer into value; false after aborting.
  bool read(std::span<const std::uint8_t>& value);
  // Answers an initiate upload (or a switched block upload) expedited or segmented.
  void startUpload(std::span<const std::uint8_t> value);
  // Writes the downloaded data, then sends response, or the abort the write returned.
  void store(const sdo::Payload& response);
  void respond(const sdo::Payload& p);
  // Keeps the transfer open in state, restarting the timeout.
  void waitFor(State state);
  void onTimer(Micros now);
  void fail(SdoAbort reason);
  void close();

  Engine& engine_;
  ObjectAccess& objects_;
  SdoServerConfig config_;
  MemberListener<SdoServer, &SdoServer::onRequest> listener_{engine_, *this};
  Timer timer_;
  Micros deadline_{0};  // the timer may be due earlier; it re-arms itself until the deadline passes
  State state_ = State::Idle;
  std::uint16_t index_ = 0;
  std::uint8_t sub_ = 0;
  bool toggle_ = false;
  std::uint8_t uploadBlockSize_ = sdo::kMaxBlockSize;  // the client's, for the first sub-block
  std::size_t segment_ = 0;                            // next segment of a segmented upload
  SdoBuffer buffer_;                                   // download: data received; upload: the copy of the object
  SdoBlockSender blockSender_;
  SdoBlockReceiver blockReceiver_;
};

}  // namespace ostrel::canopen
