#pragma once
// The two sides of a CiA 301 block transfer, shared by the client and the server: the sender
// (client of a download, server of an upload) and the receiver (server of a download, client of
// an upload). The initiate frames differ per direction and stay with their owners; sub-blocks,
// acknowledgements and the end frames are the same both ways and live here.
//
// A sub-block is up to blksize segments numbered 1..blksize. The receiver takes them in order
// and acknowledges the last one it got in sequence; the sender starts the next sub-block, again
// numbered from 1, at the first segment not acknowledged, so a lost segment is simply resent.
//
// Each side restarts its timeout only on progress: a new segment taken in sequence, or an ack
// confirming at least one segment. Duplicates, segments out of sequence and acks confirming
// nothing are still answered, but cannot hold a transfer open: progress is bounded by the data
// (the receiver's limit, the sender's data), and so is the time a peer can keep a transfer going.

#include <cstddef>
#include <cstdint>
#include <span>

#include "canopen/Engine.h"
#include "canopen/SdoBuffer.h"
#include "canopen/SdoFrames.h"

namespace ostrel::canopen {

class SdoBlockSender {
 public:
  struct Outcome {
    SdoAbort abort = SdoAbort::None;  // to be sent: the transfer fails
    bool progress = false;            // segments were confirmed: restart the timeout
  };

  // data must stay unchanged until the transfer ends; crc: both sides use the CRC.
  void start(std::span<const std::uint8_t> data, bool crc) {
    data_ = data;
    crc_ = crc;
    acked_ = 0;
    inFlight_ = 0;
  }
  // Sends the next sub-block of up to blockSize segments on cobId; InvalidBlockSize outside 1..127.
  SdoAbort sendSubBlock(Engine& engine, std::uint16_t cobId, std::uint8_t blockSize);
  // A block ack: sends the next sub-block, or the end frame once every segment is confirmed.
  Outcome onAck(const sdo::Payload& ack, Engine& engine, std::uint16_t cobId);
  // The end frame has been sent: only the end response is still due.
  bool finished() const { return acked_ == sdo::segmentCount(data_.size()); }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t acked_ = 0;  // segments the receiver confirmed
  std::uint8_t inFlight_ = 0;
  bool crc_ = false;
};

class SdoBlockReceiver {
 public:
  struct Outcome {
    SdoAbort abort = SdoAbort::None;  // to be sent: the transfer fails
    bool progress = false;            // a new segment was taken: restart the timeout
    bool acknowledge = false;         // the sub-block ends here: send acknowledge()
  };

  // Starts a transfer whose first sub-block has blockSize segments; crc: both sides use the CRC.
  void start(std::uint8_t blockSize, bool crc) {
    crc_ = crc;
    blockSize_ = blockSize;
    lastGood_ = 0;
    lastReceived_ = false;
  }
  Outcome onSegment(const sdo::Payload& p, SdoBuffer& buffer);
  // The block ack for the sub-block just ended; the next one has blockSize segments.
  sdo::Payload acknowledge(std::uint8_t blockSize);
  // The segment with c=1 arrived in sequence: only the end frame is still due.
  bool lastReceived() const { return lastReceived_; }
  // The sender's end frame: completes the data and checks its size and CRC.
  SdoAbort end(const sdo::Payload& p, SdoBuffer& buffer);

 private:
  sdo::Payload last_{};  // the c=1 segment, held until the end frame tells its unused bytes
  std::uint8_t blockSize_ = sdo::kMaxBlockSize;
  std::uint8_t lastGood_ = 0;
  bool lastReceived_ = false;
  bool crc_ = false;
};

}  // namespace ostrel::canopen
