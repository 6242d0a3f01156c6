/*
 * Runs one node's SDO transfers one at a time through a single SdoClient. upload() and download()
 * append a Request with an absolute deadline and call startNext(), which starts the front request
 * whenever the client is not busy. Each transfer's callback reports its result and then calls
 * startNext() again, so requests run in arrival order. One timer, kept at the earliest waiting
 * deadline, lets expire() end overdue requests with Timeout.
 */
#include "platform/ostrel/SdoQueue.h"

#include <algorithm>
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
    : engine_(engine),
      client_(engine, clientConfig(nodeId, maxUpload)),
      expiry_(engine.timers(), [this](canopen::Micros now) { expire(now); }) {}

void SdoQueue::upload(std::uint16_t index, std::uint8_t sub, canopen::Micros timeout, canopen::SdoClient::Done done) {
  enqueue(index, sub, false, {}, timeout, std::move(done));
}

void SdoQueue::download(std::uint16_t index, std::uint8_t sub, std::vector<std::uint8_t> data, canopen::Micros timeout,
                        canopen::SdoClient::Done done) {
  enqueue(index, sub, true, std::move(data), timeout, std::move(done));
}

void SdoQueue::enqueue(std::uint16_t index, std::uint8_t sub, bool download, std::vector<std::uint8_t> data,
                       canopen::Micros timeout, canopen::SdoClient::Done done) {
  // The deadline is fixed now: a timeout of 500000 asked for at 1000000 gives 1500000, however
  // long the request waits.
  waiting_.push_back({index, sub, download, std::move(data), timeout, engine_.now() + timeout, std::move(done)});
  startNext();  // waits behind a transfer under way, with its expiry armed
}

void SdoQueue::startNext() {
  while (!waiting_.empty() && !client_.busy()) {
    Request r = std::move(waiting_.front());
    waiting_.pop_front();
    // A request that ran out of time while waiting ends without a frame, and the loop moves on to
    // the next one.
    if (r.deadline <= engine_.now()) {
      timedOut(r);
      continue;
    }
    client_.setTimeout(r.timeout);
    // With the example above, a start at 1200000 leaves only 300000 for the node's first answer.
    client_.setFirstAnswerDeadline(r.deadline);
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
  // Moves the timer to the new earliest deadline, or cancels it when nothing waits.
  armExpiry();
}

void SdoQueue::expire(canopen::Micros now) {
  std::vector<Request> expired;
  std::erase_if(waiting_, [&](Request& r) {
    if (r.deadline > now) return false;
    expired.push_back(std::move(r));
    return true;
  });
  // Their callbacks may ask for more transfers: the queue is consistent before they run.
  armExpiry();
  for (Request& r : expired) timedOut(r);
}

void SdoQueue::timedOut(Request& r) { r.done({canopen::SdoAbort::Timeout, false, {}, r.index, r.sub}); }

void SdoQueue::armExpiry() {
  if (waiting_.empty()) return expiry_.cancel();
  // Deadlines are not in queue order: a 500 request at 0 and a 100 request at 10 make 110 the
  // earliest.
  const auto earliest = std::ranges::min_element(waiting_, {}, &Request::deadline);
  expiry_.arm(earliest->deadline);
}

}  // namespace ostrel::library
