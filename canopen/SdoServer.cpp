#include "canopen/SdoServer.h"

#include <algorithm>

#include "canopen/NmtState.h"

namespace ostrel::canopen {

using sdo::ClientCommand;

SdoServer::SdoServer(Engine& engine, ObjectAccess& objects, SdoServerConfig config)
    : engine_(engine),
      objects_(objects),
      config_(config),
      timer_(engine.timers(), [this](Micros now) { onTimer(now); }) {
  config_.blockSize = std::clamp<std::uint8_t>(config_.blockSize, 1, sdo::kMaxBlockSize);
  listener_.listen(config_.channel.requestCobId);
}

void SdoServer::onRequest(const can::Frame& frame, Micros) {
  if (engine_.nmtState() == NmtState::Stopped || engine_.listenOnly() || frame.remote()) return;
  const sdo::Payload& p = frame.padded();
  // Inside a sub-block every frame is a segment; sequence number 0 does not exist, so a lone
  // 0x80 is still an abort.
  if (state_ == State::BlockDownloadSubBlock && p[0] != sdo::kAbort) return onBlockDownloadSegment(p);
  switch (sdo::clientCommand(p)) {
    case ClientCommand::Abort: return close();  // abort transfer: 0x80, index, sub, code; no answer
    case ClientCommand::InitiateDownload: return onInitiateDownload(p);
    case ClientCommand::InitiateUpload: return onInitiateUpload(p);
    case ClientCommand::DownloadSegment:
      if (state_ == State::DownloadSegment) return onDownloadSegment(p);
      break;
    case ClientCommand::UploadSegment:
      if (state_ == State::UploadSegment) return onUploadSegment(p);
      break;
    case ClientCommand::BlockDownload:
      if (!sdo::isSenderEnd(p)) return onInitiateBlockDownload(p);
      if (state_ == State::BlockDownloadEnd) return onBlockDownloadEnd(p);
      break;
    case ClientCommand::BlockUpload:
      if (sdo::receiverFrame(p) == sdo::ReceiverFrame::Initiate) return onInitiateBlockUpload(p);
      return onBlockUpload(p);
  }
  fail(SdoAbort::InvalidCommand);  // specifier 7, or a request the open transfer does not expect
}

void SdoServer::onInitiateDownload(const sdo::Payload& p) {
  // Initiate download request: 0x20 | n<<2 | e<<1 | s, index, sub, then either the data (e=1: all
  // four bytes when s=0, the first 4-n when s=1) or the size (e=0, s=1; e=0, s=0 leaves it open).
  index_ = sdo::indexOf(p);
  sub_ = sdo::subOf(p);
  buffer_.receive(config_.maxDownloadSize, config_.downloadTooLarge);
  // Initiate download response: 0x60, index, sub.
  const sdo::Payload response = sdo::withMultiplexer(0x60, index_, sub_);
  if (sdo::isExpedited(p)) {
    if (!buffer_.append(sdo::expeditedBytes(p))) return fail(buffer_.overLimit());
    return store(response);
  }
  if (sdo::isSized(p)) {
    if (const SdoAbort a = buffer_.indicate(sdo::dataOf(p)); a != SdoAbort::None) return fail(a);
  }
  toggle_ = false;
  waitFor(State::DownloadSegment);
  respond(response);
}

void SdoServer::onDownloadSegment(const sdo::Payload& p) {
  // Download segment request: t<<4 | n<<1 | c, 7 bytes of which the last n carry no data; c=1 ends.
  if (sdo::toggleOf(p) != toggle_) return fail(SdoAbort::ToggleBit);
  if (!buffer_.append(sdo::segmentBytes(p))) return fail(buffer_.overLimit());
  // Download segment response: 0x20 | t<<4.
  const sdo::Payload response = sdo::payloadOf(toggle_ ? 0x30 : 0x20);
  if (sdo::isLastSegment(p)) {
    if (const SdoAbort a = buffer_.complete(); a != SdoAbort::None) return fail(a);
    return store(response);
  }
  toggle_ = !toggle_;
  waitFor(State::DownloadSegment);
  respond(response);
}

void SdoServer::onInitiateUpload(const sdo::Payload& p) {
  // Initiate upload request: 0x40, index, sub.
  index_ = sdo::indexOf(p);
  sub_ = sdo::subOf(p);
  std::span<const std::uint8_t> value;
  if (read(value)) startUpload(value);
}

bool SdoServer::read(std::span<const std::uint8_t>& value) {
  SdoAbort a = objects_.read(index_, sub_, value);
  if (a == SdoAbort::None && value.size() > sdo::kMaxIndicatedSize) a = SdoAbort::LengthTooHigh;
  if (a == SdoAbort::None) return true;
  fail(a);
  return false;
}

void SdoServer::startUpload(std::span<const std::uint8_t> value) {
  if (sdo::fitsExpedited(value.size())) {
    // Initiate upload response, expedited with size: 0x43/0x47/0x4B/0x4F, index, sub, the data.
    close();
    return respond(sdo::expeditedInitiate(0x40, index_, sub_, value));
  }
  buffer_.assign(value);
  toggle_ = false;
  segment_ = 0;
  waitFor(State::UploadSegment);
  // Initiate upload response, segmented with size: 0x41, index, sub, size.
  respond(sdo::withMultiplexer(0x41, index_, sub_, static_cast<std::uint32_t>(value.size())));
}

void SdoServer::onUploadSegment(const sdo::Payload& p) {
  // Upload segment request: 0x60 | t<<4.
  if (sdo::toggleOf(p) != toggle_) return fail(SdoAbort::ToggleBit);
  // Upload segment response: t<<4 | n<<1 | c, 7 bytes of which the last n carry no data.
  const sdo::Payload r = sdo::toggledSegment(toggle_, buffer_.view(), segment_);
  if (sdo::isLastSegment(r)) {
    close();
  } else {
    ++segment_;
    toggle_ = !toggle_;
    waitFor(State::UploadSegment);
  }
  respond(r);
}

void SdoServer::onInitiateBlockDownload(const sdo::Payload& p) {
  // Initiate block download request: 0xC0 | cc<<2 | s<<1, index, sub, size in bytes 4-7 when s=1.
  index_ = sdo::indexOf(p);
  sub_ = sdo::subOf(p);
  buffer_.receive(config_.maxDownloadSize, config_.downloadTooLarge);
  if ((p[0] & 0x02) != 0) {
    if (const SdoAbort a = buffer_.indicate(sdo::dataOf(p)); a != SdoAbort::None) return fail(a);
  }
  blockReceiver_.start(config_.blockSize, (p[0] & 0x04) != 0);
  waitFor(State::BlockDownloadSubBlock);
  // Initiate block download response: 0xA0 | sc<<2 (sc=1: we check the CRC), index, sub, blksize in byte 4.
  respond(sdo::withMultiplexer(0xA4, index_, sub_, config_.blockSize));
}

void SdoServer::onBlockDownloadSegment(const sdo::Payload& p) {
  const SdoBlockReceiver::Outcome outcome = blockReceiver_.onSegment(p, buffer_);
  if (outcome.abort != SdoAbort::None) return fail(outcome.abort);
  if (outcome.progress) waitFor(blockReceiver_.lastReceived() ? State::BlockDownloadEnd : State::BlockDownloadSubBlock);
  if (outcome.acknowledge) respond(blockReceiver_.acknowledge(config_.blockSize));
}

void SdoServer::onBlockDownloadEnd(const sdo::Payload& p) {
  // End block download request: 0xC1 | n<<2, CRC in bytes 1-2.
  if (const SdoAbort a = blockReceiver_.end(p, buffer_); a != SdoAbort::None) return fail(a);
  // End block download response: 0xA1.
  store(sdo::payloadOf(0xA1));
}

void SdoServer::onInitiateBlockUpload(const sdo::Payload& p) {
  // Initiate block upload request: 0xA0 | cc<<2, index, sub, blksize in byte 4, protocol switch
  // threshold in byte 5.
  index_ = sdo::indexOf(p);
  sub_ = sdo::subOf(p);
  std::span<const std::uint8_t> value;
  if (!read(value)) return;
  if (p[5] != 0 && value.size() <= p[5]) return startUpload(value);
  if (p[4] == 0 || p[4] > sdo::kMaxBlockSize) return fail(SdoAbort::InvalidBlockSize);
  buffer_.assign(value);
  blockSender_.start(buffer_.view(), (p[0] & 0x04) != 0);
  uploadBlockSize_ = p[4];
  waitFor(State::BlockUploadStart);
  // Initiate block upload response: 0xC0 | sc<<2 | s<<1 (sc=1 CRC, s=1 size given), index, sub, size.
  respond(sdo::withMultiplexer(0xC6, index_, sub_, static_cast<std::uint32_t>(value.size())));
}

void SdoServer::onBlockUpload(const sdo::Payload& p) {
  // The client's block upload frames after the initiate: start 0xA3; block ack 0xA2, ackseq,
  // blksize; end response 0xA1.
  const sdo::ReceiverFrame kind = sdo::receiverFrame(p);
  if (state_ == State::BlockUploadStart && kind == sdo::ReceiverFrame::Start) {
    if (const SdoAbort a = blockSender_.sendSubBlock(engine_, config_.channel.responseCobId, uploadBlockSize_);
        a != SdoAbort::None)
      return fail(a);
    return waitFor(State::BlockUploadSubBlock);
  }
  if (state_ == State::BlockUploadSubBlock && kind == sdo::ReceiverFrame::Ack) {
    const SdoBlockSender::Outcome outcome = blockSender_.onAck(p, engine_, config_.channel.responseCobId);
    if (outcome.abort != SdoAbort::None) return fail(outcome.abort);
    if (outcome.progress) waitFor(blockSender_.finished() ? State::BlockUploadEnd : State::BlockUploadSubBlock);
    return;
  }
  if (state_ == State::BlockUploadEnd && kind == sdo::ReceiverFrame::EndResponse) return close();
  fail(SdoAbort::InvalidCommand);
}

void SdoServer::store(const sdo::Payload& response) {
  const SdoAbort a = objects_.write(index_, sub_, buffer_.view());
  if (a != SdoAbort::None) return fail(a);
  close();
  respond(response);
}

void SdoServer::respond(const sdo::Payload& p) {
  // The client's next request comes at once: within a transfer, and often after one (a master
  // reading object after object). Nothing answers an abort.
  engine_.send(can::Frame::fromParts(config_.channel.responseCobId, p),
               p[0] == sdo::kAbort ? Reply::None : Reply::Follows);
}

void SdoServer::waitFor(State state) {
  state_ = state;
  deadline_ = engine_.now() + config_.timeout;
  if (!timer_.armed()) timer_.arm(deadline_);
}

void SdoServer::onTimer(Micros now) {
  if (now < deadline_) return timer_.arm(deadline_);
  // A stopped or listening device stays silent; the transfer just ends.
  if (engine_.nmtState() == NmtState::Stopped) return close();
  fail(SdoAbort::Timeout);
}

void SdoServer::fail(SdoAbort reason) {
  close();
  respond(sdo::abortPayload(index_, sub_, reason));
}

void SdoServer::close() {
  state_ = State::Idle;
  timer_.cancel();
}

}  // namespace ostrel::canopen
