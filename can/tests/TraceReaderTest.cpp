// Traces read frame by frame: in either format the reader takes its source only as far as the
// frames asked for, gives the good frames before a record it cannot read and stops there with the
// reason, and says why when the source itself fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "can/PcapngWriter.h"
#include "can/TraceFile.h"

namespace ostrel::can {
namespace {

using std::chrono::microseconds;

// Frame k of a trace: 1 ms after the one before, its data counting.
RecordedFrame numbered(std::uint32_t k) {
  const std::uint8_t data[]{static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k)};
  return {microseconds{1'000'000 + std::int64_t{k} * 1'000}, *Frame::make(0x181, data)};
}

std::string candumpLine(const RecordedFrame& r) {
  char line[64];
  std::snprintf(line, sizeof line, "(%lld.%06lld) can0 %s\n", static_cast<long long>(r.at.count() / 1'000'000),
                static_cast<long long>(r.at.count() % 1'000'000), r.frame.toString().c_str());
  return line;
}

// Frame k as each format writes it.
struct Format {
  const char* name;
  std::function<std::function<std::string(std::uint32_t)>()> writer;  // a fresh file's records
};
const Format kFormats[]{
    {"t.log", [] { return [](std::uint32_t k) { return candumpLine(numbered(k)); }; }},
    {"t.pcapng",
     [] {
       return [writer = std::make_shared<PcapngWriter>()](std::uint32_t k) {
         return writer->frame(numbered(k).at, "slot0", numbered(k).frame);
       };
     }},
};

// A trace made as it is read, up to `size` bytes, counting the bytes handed out.
class MadeAsRead final : public ByteSource {
 public:
  MadeAsRead(std::function<std::string(std::uint32_t)> record, std::uint64_t size, std::uint64_t& handedOut)
      : record_(std::move(record)), left_(size), handedOut_(handedOut) {}
  std::ptrdiff_t read(std::span<char> into) override {
    while (made_.size() < into.size() && left_ > 0) {
      const std::string r = record_(count_++);
      made_ += r;
      left_ -= std::min<std::uint64_t>(left_, r.size());
    }
    const std::size_t n = made_.copy(into.data(), into.size());
    made_.erase(0, n);
    handedOut_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::function<std::string(std::uint32_t)> record_;
  std::uint64_t left_;
  std::uint64_t& handedOut_;
  std::uint32_t count_ = 0;
  std::string made_;
};

TEST(TraceReader, TakesItsSourceOnlyAsFarAsTheFramesAskedFor) {
  for (const Format& format : kFormats) {
    std::uint64_t handedOut = 0;
    constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
    auto reader =
        traceReader(ByteStream(std::make_unique<MadeAsRead>(format.writer(), kGigabyte, handedOut)), format.name);
    for (std::uint32_t k = 0; k < 1000; ++k) {
      const std::optional<RecordedFrame> frame = reader->next();
      ASSERT_TRUE(frame) << format.name << ": " << reader->error();
      ASSERT_EQ(*frame, numbered(k)) << format.name;
    }
    // A thousand records and a read ahead, of a gigabyte.
    EXPECT_LT(handedOut, 256u * 1024) << format.name;
  }
}

TEST(TraceReader, GivesTheGoodFramesThenStopsAtARecordItCannotReadSayingWhere) {
  constexpr std::uint32_t kGood = 5000;
  struct Case {
    const Format& format;
    std::string bad;
    std::function<std::string(std::size_t badAt)> says;
  };
  // A packet of an interface the section does not describe.
  PcapngWriter pcapng;
  pcapng.frame(microseconds{0}, "slot0", numbered(0).frame);
  std::string undescribed = pcapng.frame(microseconds{0}, "slot0", numbered(0).frame);
  undescribed[8] = 7;
  const Case cases[]{
      {kFormats[0], "(2.000000) can0 181#010\n",
       [](std::size_t) {
         return "t.log:" + std::to_string(kGood + 1) +
                ": '181#010' is not a CAN frame (ID#DATA, ID#R or ID#Rn, an 11-bit ID)";
       }},
      {kFormats[1], undescribed,
       [](std::size_t badAt) {
         return "t.pcapng: at byte " + std::to_string(badAt) + ": a packet of interface 7, which is not described";
       }},
  };
  for (const Case& c : cases) {
    const auto record = c.format.writer();
    std::string bytes;
    for (std::uint32_t k = 0; k < kGood; ++k) bytes += record(k);
    const std::size_t badAt = bytes.size();
    bytes += c.bad;
    for (std::uint32_t k = kGood; k < kGood + 2; ++k) bytes += record(k);
    auto reader = traceReader(ByteStream::over(bytes), c.format.name);
    for (std::uint32_t k = 0; k < kGood; ++k) {
      const std::optional<RecordedFrame> frame = reader->next();
      ASSERT_TRUE(frame) << c.format.name << " frame " << k << ": " << reader->error();
      ASSERT_EQ(*frame, numbered(k));
    }
    EXPECT_EQ(reader->error(), "") << c.format.name << ": found before it was reached";
    EXPECT_EQ(reader->peek(), nullptr) << c.format.name;
    EXPECT_EQ(reader->next(), std::nullopt) << c.format.name << ": nothing after it";
    EXPECT_EQ(reader->error(), c.says(badAt));
  }
}

// Fails with EIO once it handed out its bytes.
class FailingDisk final : public ByteSource {
 public:
  explicit FailingDisk(std::string bytes) : bytes_(std::move(bytes)) {}
  std::ptrdiff_t read(std::span<char> into) override {
    if (bytes_.empty()) {
      errno = EIO;
      return -1;
    }
    const std::size_t n = bytes_.copy(into.data(), into.size());
    bytes_.erase(0, n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string bytes_;
};

TEST(TraceReader, ASourceThatFailsEndsTheTraceWithItsReason) {
  for (const Format& format : kFormats) {
    const auto record = format.writer();
    // The last record cut in the middle: the failure is the reason, not the cut.
    std::string whole = record(0);
    whole += record(1);
    auto reader =
        traceReader(ByteStream(std::make_unique<FailingDisk>(whole.substr(0, whole.size() - 3))), format.name);
    EXPECT_EQ(reader->next(), numbered(0)) << format.name;
    EXPECT_EQ(reader->next(), std::nullopt) << format.name;
    EXPECT_EQ(reader->error(), std::string(format.name) + ": Input/output error");
  }
}

}  // namespace
}  // namespace ostrel::can
