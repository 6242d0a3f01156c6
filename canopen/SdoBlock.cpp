#include "canopen/SdoBlock.h"

#include <algorithm>

#include "canopen/SdoCrc.h"

namespace ostrel::canopen {

SdoAbort SdoBlockSender::sendSubBlock(Engine& engine, std::uint16_t cobId, std::uint8_t blockSize) {
  if (blockSize == 0 || blockSize > sdo::kMaxBlockSize) return SdoAbort::InvalidBlockSize;
  const std::size_t total = sdo::segmentCount(data_.size());
  const std::size_t count = std::min<std::size_t>(blockSize, total - acked_);
  for (std::size_t i = 0; i < count; ++i) {
    // Sub-block segment: c<<7 | seqno (1..blksize), 7 data bytes; c=1 on the data's last segment.
    const std::size_t segment = acked_ + i;
    const auto command = static_cast<std::uint8_t>((segment + 1 == total ? 0x80 : 0x00) | (i + 1));
    engine.send(can::Frame::fromParts(cobId, sdo::segmentPayload(command, data_, segment)), Reply::Follows);
  }
  inFlight_ = static_cast<std::uint8_t>(count);
  return SdoAbort::None;
}

SdoBlockSender::Outcome SdoBlockSender::onAck(const sdo::Payload& ack, Engine& engine, std::uint16_t cobId) {
  // Block ack: 0xA2, ackseq (last segment received in sequence), blksize of the next sub-block.
  if (ack[1] > inFlight_) return {.abort = SdoAbort::InvalidSequence};
  acked_ += ack[1];
  inFlight_ = 0;
  const bool progress = ack[1] != 0;
  if (!finished()) return {.abort = sendSubBlock(engine, cobId, ack[2]), .progress = progress};
  // End block: 0xC1 | n<<2 (n: unused bytes of the last segment), CRC little-endian in bytes 1-2.
  const std::uint16_t crc = crc_ ? sdoCrc(data_) : 0;
  const auto command = static_cast<std::uint8_t>(0xC1 | (sdo::unusedInLast(data_.size()) << 2));
  engine.send(can::Frame::fromParts(cobId, sdo::payloadOf(command | (std::uint64_t{crc} << 8))), Reply::Follows);
  return {.progress = progress};
}

SdoBlockReceiver::Outcome SdoBlockReceiver::onSegment(const sdo::Payload& p, SdoBuffer& buffer) {
  // Sub-block segment: c<<7 | seqno, 7 data bytes.
  const auto seqNo = static_cast<std::uint8_t>(p[0] & 0x7F);
  const bool last = (p[0] & 0x80) != 0;
  if (seqNo == 0 || seqNo > blockSize_) return {.abort = SdoAbort::InvalidSequence};
  // Out of sequence means a segment before it was lost: skip it, the sender resends it after
  // our ack names the last good one. A duplicate is skipped alike.
  const bool inSequence = seqNo == lastGood_ + 1;
  if (inSequence) {
    if (last) {
      last_ = p;  // its unused bytes are known only from the end frame
      lastReceived_ = true;
    } else if (!buffer.append(std::span(p).subspan(1))) {
      return {.abort = buffer.overLimit()};
    }
    lastGood_ = seqNo;
  }
  return {.progress = inSequence, .acknowledge = last || seqNo == blockSize_};
}

sdo::Payload SdoBlockReceiver::acknowledge(std::uint8_t blockSize) {
  // Block ack: 0xA2, ackseq (last segment received in sequence), blksize of the next sub-block.
  const sdo::Payload ack = sdo::payloadOf(0xA2 | (std::uint64_t{lastGood_} << 8) | (std::uint64_t{blockSize} << 16));
  blockSize_ = blockSize;
  lastGood_ = 0;
  return ack;
}

SdoAbort SdoBlockReceiver::end(const sdo::Payload& p, SdoBuffer& buffer) {
  // End block: 0xC1 | n<<2, CRC little-endian in bytes 1-2.
  const std::size_t unused = (p[0] >> 2) & 0x07;
  if (!buffer.append(std::span(last_).subspan(1, sdo::kSegmentSize - unused))) return buffer.overLimit();
  if (crc_ && sdoCrc(buffer.view()) != static_cast<std::uint16_t>(p[1] | (p[2] << 8))) return SdoAbort::CrcError;
  return buffer.complete();
}

}  // namespace ostrel::canopen
