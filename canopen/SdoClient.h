#pragma once
// The SDO client of CiA 301: reads (upload) and writes (download) one object of a server at a
// time, expedited, segmented or by block transfer with CRC.
//
// Threads: the engine's. Every operation starts a transfer and returns at once; its Done runs
// once, on the engine's thread, when the transfer ends (from inside the engine's receive() or
// advance(), or at once from the call when the engine only listens). Done may start the next
// transfer; it must not destroy the client.
//
// Decisions beyond CiA 301:
// - Replies are matched by COB-ID and, where a frame carries them, index and sub-index. A
//   frame naming another object, whatever its command, is ignored as a late answer to an
//   earlier transfer (one that timed out): the transfer goes on and times out if the right
//   answer never comes.
// - After a transfer timed out, the server may still answer its last request, and the late
//   answer could pass for the answer to the next request of the same object: the next transfer
//   first reads a probe object and discards every frame until the probe's answer
//   (SdoLateAnswers.h). If the probe is not answered, the transfer ends with Timeout without its
//   own request having been sent.
// - A listen-only engine transmits nothing, so a transfer started there fails at once with
//   LocalControl (0x08000021), "data cannot be transferred because of local control", without a
//   frame. (One already open when listening starts ends by its timeout.)
// - Frames while no transfer is open are ignored: a client only speaks when spoken to.
// - A reply with a command the current state does not expect is aborted with InvalidCommand.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "canopen/Engine.h"
#include "canopen/MemberListener.h"
#include "canopen/SdoAbort.h"
#include "canopen/SdoBlock.h"
#include "canopen/SdoBuffer.h"
#include "canopen/SdoChannel.h"
#include "canopen/SdoFrames.h"
#include "canopen/SdoLateAnswers.h"

namespace ostrel::canopen {

struct SdoClientConfig {
  SdoChannel channel;
  // Without progress (finite): restarted by every request sent and, in a block transfer, by every
  // new segment received or ack confirming segments; repeated frames do not restart it.
  Micros timeout = fromMillis(1000);
  // Upload data beyond this is refused (abort OutOfMemory on the wire and to the caller); it is
  // the most memory a server can make the client hold.
  std::size_t maxUploadSize = 65536;
  std::uint8_t blockSize = sdo::kMaxBlockSize;  // segments per sub-block of a block upload, 1..127
  // Block uploads of at most this many bytes may be served by the server as normal uploads; 0: never.
  std::uint8_t protocolSwitchThreshold = 0;

  static SdoClientConfig forNode(std::uint8_t nodeId) { return {.channel = SdoChannel::forNode(nodeId)}; }
};

struct SdoResult {
  SdoAbort abort = SdoAbort::None;  // None on success
  bool abortedByPeer = false;       // the server sent the abort; otherwise this client did (or none)
  // Uploaded data; valid during the Done call, until the client starts another transfer.
  std::span<const std::uint8_t> data;
  std::uint16_t index = 0;
  std::uint8_t sub = 0;

  bool ok() const { return abort == SdoAbort::None; }
};

class SdoClient {
 public:
  using Done = std::function<void(const SdoResult&)>;

  // A block size outside 1..127 is clamped into it.
  SdoClient(Engine& engine, SdoClientConfig config);
  SdoClient(const SdoClient&) = delete;
  SdoClient& operator=(const SdoClient&) = delete;

  bool busy() const { return state_ != State::Idle; }
  const SdoClientConfig& config() const { return config_; }

  // Each returns false, without calling done, while a transfer is open. Download data is copied;
  // more than 4 GiB (beyond the size field) is refused at once with LengthTooHigh.
  bool upload(std::uint16_t index, std::uint8_t sub, Done done);
  // Expedited for 1 to 4 bytes, segmented otherwise.
  bool download(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data, Done done);
  bool uploadBlock(std::uint16_t index, std::uint8_t sub, Done done);
  bool downloadBlock(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data, Done done);
  // Ends the open transfer with an abort frame carrying `reason`; done reports it. False if idle.
  bool abort(SdoAbort reason);
  // The timeout of the transfers started from now on (finite).
  void setTimeout(Micros timeout) { config_.timeout = timeout; }
  // The next transfer's first answer (a probe's included) must come by `at` as well as within
  // the timeout: a caller that waited in a queue keeps the time it was promised. Later steps
  // have the whole timeout each.
  void setFirstAnswerDeadline(Micros at) { firstAnswerBy_ = at; }

 private:
  // Each state waits for one kind of server frame.
  enum class State : std::uint8_t {
    Idle,
    Probing,                // sent the probe's upload request 0x40 (SdoLateAnswers.h)
    UploadInitiate,         // sent 0x40, or a block upload initiate the server may switch
    UploadSegment,          // sent 0x60|t<<4
    DownloadInitiate,       // sent 0x2x
    DownloadSegment,        // sent a segment t<<4|n<<1|c
    BlockDownloadInitiate,  // sent 0xC0|cc<<2|s<<1
    BlockDownloadSubBlock,  // sent a sub-block, awaiting its ack
    BlockDownloadEnd,       // sent 0xC1|n<<2 crc
    BlockUploadInitiate,    // sent 0xA0|cc<<2 blksize pst
    BlockUploadSubBlock,    // sent 0xA3 or an ack, receiving segments
    BlockUploadEnd,         // acknowledged the last segment, awaiting 0xC1|n<<2 crc
  };

  // Records the transfer; false when it is refused at once (reported through done).
  bool begin(State state, std::uint16_t index, std::uint8_t sub, Done& done, std::size_t downloadSize = 0);
  // Sends the transfer's first request, after a probe while late answers are owed.
  void open();
  void sendInitiate();
  // The object the request in flight names.
  SdoObject inFlight() const { return state_ == State::Probing ? SdoLateAnswers::kProbe : SdoObject{index_, sub_}; }
  void onResponse(const can::Frame& frame, Micros now);
  void onProbeAnswer(const sdo::Payload& p);
  void onUploadInitiate(const sdo::Payload& p);
  void onUploadSegment(const sdo::Payload& p);
  void onDownloadInitiate(const sdo::Payload& p);
  void onDownloadSegment(const sdo::Payload& p);
  void onBlockDownload(const sdo::Payload& p);
  void onBlockUploadInitiate(const sdo::Payload& p);
  void onBlockUploadSegment(const sdo::Payload& p);
  void onBlockUploadEnd(const sdo::Payload& p);
  void sendDownloadSegment();
  // Sends a frame; send() also restarts the timeout, for a request that moves the transfer on.
  void transmit(const sdo::Payload& p, Reply reply = Reply::None);
  void send(const sdo::Payload& p);
  void restartTimeout();
  void onTimer(Micros now);
  // Sends an abort frame for the transfer and reports `reason`.
  void fail(SdoAbort reason);
  void finish(SdoAbort abort, bool byPeer);

  Engine& engine_;
  SdoClientConfig config_;
  MemberListener<SdoClient, &SdoClient::onResponse> listener_{engine_, *this};
  Timer timer_;
  Micros deadline_{0};  // the timer may be due earlier; it re-arms itself until the deadline passes
  Micros firstAnswerBy_ = kNever;
  State state_ = State::Idle;
  State afterProbe_ = State::Idle;  // the transfer the probe holds back
  SdoLateAnswers lateAnswers_;
  std::uint16_t index_ = 0;
  std::uint8_t sub_ = 0;
  bool uploading_ = false;
  bool toggle_ = false;
  std::size_t segment_ = 0;  // next segment of a segmented download
  Done done_;
  SdoBuffer buffer_;  // upload: data received; download: the caller's data
  SdoBlockSender blockSender_;
  SdoBlockReceiver blockReceiver_;
};

}  // namespace ostrel::canopen
