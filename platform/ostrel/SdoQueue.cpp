#include "platform/ostrel/SdoQueue.h"

#include <utility>

namespace ostrel::library {

namespace {

canopen::SdoClientConfig clientConfig(std::uint8_t nodeId, std::size_t maxUpload) {
  canopen::SdoClientConfig config = canopen::SdoClientConfig::forNode(nodeId);
  config.maxUploadSize = maxUpload;
  return config;
}

}  // namespace

SdoQueue::SdoQueue(canopen::Engine& engine, std::uint8_t nodeId, std::size_t maxUpload)
    : client_(engine, clientConfig(nodeId, maxUpload)) {}

void SdoQueue::upload(std::uint16_t index, std::uint8_t sub, canopen::Micros timeout, canopen::SdoClient::Done done) {
  enqueue({index, sub, false, {}, timeout, std::move(done)});
}

void SdoQueue::download(std::uint16_t index, std::uint8_t sub, std::vector<std::uint8_t> data, canopen::Micros timeout,
                        canopen::SdoClient::Done done) {
  enqueue({index, sub, true, std::move(data), timeout, std::move(done)});
}

void SdoQueue::enqueue(Request request) {
  waiting_.push_back(std::move(request));
  if (!client_.busy()) startNext();
}

void SdoQueue::startNext() {
  while (!waiting_.empty() && !client_.busy()) {
    Request r = std::move(waiting_.front());
    waiting_.pop_front();
    client_.setTimeout(r.timeout);
    // The client reports every end through this callback, refusals included; the next request
    // starts once the caller has seen the result.
    auto finished = [this, done = std::move(r.done)](const canopen::SdoResult& result) {
      done(result);
      startNext();
    };
    if (r.download)
      client_.download(r.index, r.sub, r.data, std::move(finished));
    else
      client_.upload(r.index, r.sub, std::move(finished));
  }
}

}  // namespace ostrel::library
