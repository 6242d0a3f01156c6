#include "canopen/SdoClient.h"

#include <algorithm>
#include <utility>

namespace ostrel::canopen {

using sdo::ServerCommand;

SdoClient::SdoClient(Engine& engine, SdoClientConfig config)
    : engine_(engine), config_(config), timer_(engine.timers(), [this](Micros now) { onTimer(now); }) {
  config_.blockSize = std::clamp<std::uint8_t>(config_.blockSize, 1, sdo::kMaxBlockSize);
  listener_.listen(config_.channel.responseCobId);
}

bool SdoClient::begin(State state, std::uint16_t index, std::uint8_t sub, Done& done, std::size_t downloadSize) {
  index_ = index;
  sub_ = sub;
  done_ = std::move(done);
  uploading_ = state == State::UploadInitiate || state == State::BlockUploadInitiate;
  // Refused before a frame: nothing may be sent, or the size does not fit the 32-bit size field.
  const SdoAbort refusal = engine_.listenOnly()                    ? SdoAbort::LocalControl
                           : downloadSize > sdo::kMaxIndicatedSize ? SdoAbort::LengthTooHigh
                                                                   : SdoAbort::None;
  if (refusal != SdoAbort::None) {
    finish(refusal, false);
    return false;
  }
  state_ = state;
  return true;
}

bool SdoClient::upload(std::uint16_t index, std::uint8_t sub, Done done) {
  if (busy()) return false;
  if (begin(State::UploadInitiate, index, sub, done)) {
    buffer_.receive(config_.maxUploadSize);
    open();
  }
  return true;
}

bool SdoClient::download(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data, Done done) {
  if (busy()) return false;
  if (begin(State::DownloadInitiate, index, sub, done, data.size())) {
    buffer_.assign(data);
    open();
  }
  return true;
}

bool SdoClient::uploadBlock(std::uint16_t index, std::uint8_t sub, Done done) {
  if (busy()) return false;
  if (begin(State::BlockUploadInitiate, index, sub, done)) {
    buffer_.receive(config_.maxUploadSize);
    open();
  }
  return true;
}

bool SdoClient::downloadBlock(std::uint16_t index, std::uint8_t sub, std::span<const std::uint8_t> data, Done done) {
  if (busy()) return false;
  if (begin(State::BlockDownloadInitiate, index, sub, done, data.size())) {
    buffer_.assign(data);
    open();
  }
  return true;
}

void SdoClient::open() {
  if (!lateAnswers_.owed()) return sendInitiate();
  afterProbe_ = state_;
  state_ = State::Probing;
  // Initiate upload request of the probe: 0x40, index, sub, 4 reserved bytes.
  send(sdo::withMultiplexer(0x40, SdoLateAnswers::kProbe.index, SdoLateAnswers::kProbe.sub));
}

void SdoClient::sendInitiate() {
  switch (state_) {
    case State::UploadInitiate:
      // Initiate upload request: 0x40, index, sub, 4 reserved bytes.
      return send(sdo::withMultiplexer(0x40, index_, sub_));
    case State::DownloadInitiate:
      // Initiate download request, expedited with size: 0x23/0x27/0x2B/0x2F, index, sub, the
      // data; or segmented with size: 0x21, index, sub, size.
      if (sdo::fitsExpedited(buffer_.size())) return send(sdo::expeditedInitiate(0x20, index_, sub_, buffer_.view()));
      return send(sdo::withMultiplexer(0x21, index_, sub_, static_cast<std::uint32_t>(buffer_.size())));
    case State::BlockUploadInitiate:
      // Initiate block upload request: 0xA0 | cc<<2 (cc=1: we check the CRC), index, sub, blksize
      // in byte 4, protocol switch threshold in byte 5.
      return send(sdo::withMultiplexer(0xA4, index_, sub_,
                                       config_.blockSize | (std::uint32_t{config_.protocolSwitchThreshold} << 8)));
    case State::BlockDownloadInitiate:
      // Initiate block download request: 0xC0 | cc<<2 | s<<1 (cc=1 CRC, s=1 size given), index, sub, size.
      return send(sdo::withMultiplexer(0xC6, index_, sub_, static_cast<std::uint32_t>(buffer_.size())));
    default: return;
  }
}

bool SdoClient::abort(SdoAbort reason) {
  if (!busy()) return false;
  fail(reason);
  return true;
}

void SdoClient::onResponse(const can::Frame& frame, Micros) {
  if (state_ == State::Idle || frame.remote()) return;
  const sdo::Payload& p = frame.padded();
  if (state_ == State::Probing) return onProbeAnswer(p);
  // Inside a sub-block every frame is a segment; sequence number 0 does not exist, so a lone
  // 0x80 is still an abort.
  if (state_ == State::BlockUploadSubBlock && p[0] != sdo::kAbort) return onBlockUploadSegment(p);
  if (sdo::namesObject(p) && !sdo::addresses(p, index_, sub_)) return;  // a late answer to another transfer
  firstAnswerBy_ = kNever;
  // Abort transfer: 0x80, index, sub, abort code.
  if (sdo::serverCommand(p) == ServerCommand::Abort) return finish(static_cast<SdoAbort>(sdo::dataOf(p)), true);
  switch (state_) {
    case State::UploadInitiate: return onUploadInitiate(p);
    case State::UploadSegment: return onUploadSegment(p);
    case State::DownloadInitiate: return onDownloadInitiate(p);
    case State::DownloadSegment: return onDownloadSegment(p);
    case State::BlockDownloadInitiate:
    case State::BlockDownloadSubBlock:
    case State::BlockDownloadEnd: return onBlockDownload(p);
    case State::BlockUploadInitiate: return onBlockUploadInitiate(p);
    case State::BlockUploadSubBlock: return;  // only the abort reaches here
    case State::BlockUploadEnd: return onBlockUploadEnd(p);
    case State::Idle:
    case State::Probing: return;
  }
}

void SdoClient::onProbeAnswer(const sdo::Payload& p) {
  // An answer naming the probe: an initiate upload response 0x4x or an abort 0x80. Every other
  // frame answered a request given up on, and is dropped.
  const ServerCommand command = sdo::serverCommand(p);
  if ((command != ServerCommand::InitiateUpload && command != ServerCommand::Abort) ||
      !sdo::addresses(p, SdoLateAnswers::kProbe.index, SdoLateAnswers::kProbe.sub))
    return;
  lateAnswers_.probeAnswered();
  state_ = afterProbe_;
  sendInitiate();
}

void SdoClient::onUploadInitiate(const sdo::Payload& p) {
  // Initiate upload response: 0x40 | n<<2 | e<<1 | s, index, sub, then either the data (e=1: all
  // four bytes when s=0, the first 4-n when s=1) or the size (e=0, s=1).
  if (sdo::serverCommand(p) != ServerCommand::InitiateUpload) return fail(SdoAbort::InvalidCommand);
  if (sdo::isExpedited(p)) {
    if (!buffer_.append(sdo::expeditedBytes(p))) return fail(buffer_.overLimit());
    return finish(SdoAbort::None, false);
  }
  if (sdo::isSized(p)) {
    if (const SdoAbort a = buffer_.indicate(sdo::dataOf(p)); a != SdoAbort::None) return fail(a);
  }
  toggle_ = false;
  state_ = State::UploadSegment;
  // Upload segment request: 0x60 | t<<4.
  send(sdo::payloadOf(0x60));
}

void SdoClient::onUploadSegment(const sdo::Payload& p) {
  // Upload segment response: t<<4 | n<<1 | c, 7 bytes of which the last n carry no data; c=1 ends.
  if (sdo::serverCommand(p) != ServerCommand::UploadSegment) return fail(SdoAbort::InvalidCommand);
  if (sdo::toggleOf(p) != toggle_) return fail(SdoAbort::ToggleBit);
  if (!buffer_.append(sdo::segmentBytes(p))) return fail(buffer_.overLimit());
  if (sdo::isLastSegment(p)) {
    if (const SdoAbort a = buffer_.complete(); a != SdoAbort::None) return fail(a);
    return finish(SdoAbort::None, false);
  }
  toggle_ = !toggle_;
  send(sdo::payloadOf(toggle_ ? 0x70 : 0x60));
}

void SdoClient::onDownloadInitiate(const sdo::Payload& p) {
  // Initiate download response: 0x60, index, sub.
  if (sdo::serverCommand(p) != ServerCommand::InitiateDownload) return fail(SdoAbort::InvalidCommand);
  if (sdo::fitsExpedited(buffer_.size())) return finish(SdoAbort::None, false);  // it was expedited
  toggle_ = false;
  segment_ = 0;
  state_ = State::DownloadSegment;
  sendDownloadSegment();
}

void SdoClient::sendDownloadSegment() {
  // Download segment request: t<<4 | n<<1 | c, 7 bytes of which the last n carry no data.
  send(sdo::toggledSegment(toggle_, buffer_.view(), segment_));
}

void SdoClient::onDownloadSegment(const sdo::Payload& p) {
  // Download segment response: 0x20 | t<<4.
  if (sdo::serverCommand(p) != ServerCommand::DownloadSegment) return fail(SdoAbort::InvalidCommand);
  if (sdo::toggleOf(p) != toggle_) return fail(SdoAbort::ToggleBit);
  if (++segment_ == sdo::segmentCount(buffer_.size())) return finish(SdoAbort::None, false);
  toggle_ = !toggle_;
  sendDownloadSegment();
}

void SdoClient::onBlockDownload(const sdo::Payload& p) {
  // The server's block download frames: initiate response 0xA0 | sc<<2, index, sub, blksize in
  // byte 4; block ack 0xA2, ackseq, blksize; end response 0xA1.
  if (sdo::serverCommand(p) != ServerCommand::BlockDownload) return fail(SdoAbort::InvalidCommand);
  const sdo::ReceiverFrame kind = sdo::receiverFrame(p);
  if (state_ == State::BlockDownloadInitiate && kind == sdo::ReceiverFrame::Initiate) {
    blockSender_.start(buffer_.view(), (p[0] & 0x04) != 0);
    state_ = State::BlockDownloadSubBlock;
    if (const SdoAbort a = blockSender_.sendSubBlock(engine_, config_.channel.requestCobId, p[4]); a != SdoAbort::None)
      return fail(a);
    return restartTimeout();
  }
  if (state_ == State::BlockDownloadSubBlock && kind == sdo::ReceiverFrame::Ack) {
    const SdoBlockSender::Outcome outcome = blockSender_.onAck(p, engine_, config_.channel.requestCobId);
    if (outcome.abort != SdoAbort::None) return fail(outcome.abort);
    if (blockSender_.finished()) state_ = State::BlockDownloadEnd;
    if (outcome.progress) restartTimeout();
    return;
  }
  if (state_ == State::BlockDownloadEnd && kind == sdo::ReceiverFrame::EndResponse)
    return finish(SdoAbort::None, false);
  fail(SdoAbort::InvalidCommand);
}

void SdoClient::onBlockUploadInitiate(const sdo::Payload& p) {
  // A server below its protocol switch threshold answers with a normal initiate upload response.
  if (sdo::serverCommand(p) == ServerCommand::InitiateUpload) return onUploadInitiate(p);
  // Initiate block upload response: 0xC0 | sc<<2 | s<<1, index, sub, size in bytes 4-7 when s=1.
  if (sdo::serverCommand(p) != ServerCommand::BlockUpload || sdo::isSenderEnd(p)) return fail(SdoAbort::InvalidCommand);
  if ((p[0] & 0x02) != 0) {
    if (const SdoAbort a = buffer_.indicate(sdo::dataOf(p)); a != SdoAbort::None) return fail(a);
  }
  blockReceiver_.start(config_.blockSize, (p[0] & 0x04) != 0);
  state_ = State::BlockUploadSubBlock;
  // Start upload: 0xA3.
  send(sdo::payloadOf(0xA3));
}

void SdoClient::onBlockUploadSegment(const sdo::Payload& p) {
  const SdoBlockReceiver::Outcome outcome = blockReceiver_.onSegment(p, buffer_);
  if (outcome.abort != SdoAbort::None) return fail(outcome.abort);
  if (outcome.progress) restartTimeout();
  if (!outcome.acknowledge) return;
  if (blockReceiver_.lastReceived()) state_ = State::BlockUploadEnd;
  transmit(blockReceiver_.acknowledge(config_.blockSize), Reply::Follows);
}

void SdoClient::onBlockUploadEnd(const sdo::Payload& p) {
  // End block upload: 0xC1 | n<<2, CRC in bytes 1-2.
  if (sdo::serverCommand(p) != ServerCommand::BlockUpload || !sdo::isSenderEnd(p))
    return fail(SdoAbort::InvalidCommand);
  if (const SdoAbort a = blockReceiver_.end(p, buffer_); a != SdoAbort::None) return fail(a);
  // End block upload response: 0xA1.
  transmit(sdo::payloadOf(0xA1));
  finish(SdoAbort::None, false);
}

void SdoClient::transmit(const sdo::Payload& p, Reply reply) {
  engine_.send(can::Frame::fromParts(config_.channel.requestCobId, p), reply);
}

void SdoClient::send(const sdo::Payload& p) {
  transmit(p, Reply::Follows);
  restartTimeout();
}

void SdoClient::restartTimeout() {
  deadline_ = std::min(engine_.now() + config_.timeout, firstAnswerBy_);
  if (!timer_.armed()) timer_.arm(deadline_);
}

void SdoClient::onTimer(Micros now) {
  if (now < deadline_) return timer_.arm(deadline_);
  lateAnswers_.owe();
  fail(SdoAbort::Timeout);
}

void SdoClient::fail(SdoAbort reason) {
  const SdoObject object = inFlight();
  transmit(sdo::abortPayload(object.index, object.sub, reason));
  finish(reason, false);
}

void SdoClient::finish(SdoAbort abort, bool byPeer) {
  state_ = State::Idle;
  firstAnswerBy_ = kNever;
  timer_.cancel();
  Done done;
  done.swap(done_);  // Done may start the next transfer, which sets done_ again
  const SdoResult result{abort, byPeer,
                         abort == SdoAbort::None && uploading_ ? buffer_.view() : std::span<const std::uint8_t>{},
                         index_, sub_};
  if (done) done(result);
}

}  // namespace ostrel::canopen
