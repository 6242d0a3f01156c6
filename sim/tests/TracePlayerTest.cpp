// A recorded trace played in virtual time: every frame in file order at its recorded time from
// the start, divided by the speed; nothing once the trace is over, or once it reaches a record
// that cannot be read, which is said; the end is said once, when the last frame is out.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "can/CandumpLog.h"
#include "canopen/MemberListener.h"
#include "runtime/VirtualBusNetwork.h"
#include "sim/TracePlayer.h"

namespace ostrel::sim {
namespace {

using canopen::Micros;

struct Heard {
  std::string frame;
  Micros at;
  friend bool operator==(const Heard&, const Heard&) = default;
};

// A player on one engine of an untimed virtual bus (frames arrive as they are sent) and an ear on
// another.
class Playing : public ::testing::Test {
 protected:
  Playing() {
    for (const std::uint16_t id : {std::uint16_t{0x080}, std::uint16_t{0x181}, std::uint16_t{0x701}}) {
      ears_.push_back(std::make_unique<Ear>(ear_, *this));
      ears_.back()->listen(id);
    }
  }
  // The frames as a candump log, with `then` after them.
  void play(const std::vector<can::RecordedFrame>& frames, double speed, const std::string& then = "") {
    std::string& text = files_.emplace_back();
    for (const can::RecordedFrame& r : frames) {
      char line[64];
      std::snprintf(line, sizeof line, "(%lld.%06lld) can0 %s\n", static_cast<long long>(r.at.count() / 1'000'000),
                    static_cast<long long>(r.at.count() % 1'000'000), r.frame.toString().c_str());
      text += line;
    }
    text += then;
    player_ = std::make_unique<TracePlayer>(
        playerEngine_, can::candumpLogReader(can::ByteStream::over(text), "t.log"), speed,
        [this](const std::string& why) { broken_.push_back(why); },
        [this] { endsAt_.push_back(network_.now() - startedAt_); });
  }
  void onFrame(const can::Frame& frame, Micros now) { heard_.push_back({frame.toString(), now - startedAt_}); }

  can::SimulatedBus bus_{{.bitrate_bps = 0, .clock = can::SimulatedBus::Clock::Virtual}};
  runtime::VirtualBusNetwork network_{bus_};
  canopen::Engine& playerEngine_ = network_.engine(network_.addEngine());
  canopen::Engine& ear_ = network_.engine(network_.addEngine());
  using Ear = canopen::MemberListener<Playing, &Playing::onFrame>;
  std::vector<std::unique_ptr<Ear>> ears_;
  std::vector<Heard> heard_;
  Micros startedAt_{0};
  std::deque<std::string> files_;  // outlive the players reading them
  std::vector<std::string> broken_;
  std::vector<Micros> endsAt_;  // when the player said it was over, from the start
  std::unique_ptr<TracePlayer> player_;
};

can::RecordedFrame at(std::int64_t micros, const char* candump) {
  return {Micros{micros}, *can::Frame::parse(candump)};
}

// Recorded at wall-clock times: 10 s into some day, then 1 ms, 100 ms and 2 s later; two frames
// stamped alike, and one stamped before the frame ahead of it.
const std::vector<can::RecordedFrame> kTrace{
    at(10'000'000, "701#00"), at(10'001'000, "181#01"), at(10'100'000, "080#"),
    at(10'100'000, "181#02"), at(10'050'000, "181#03"), at(12'000'000, "701#05"),
};

TEST_F(Playing, SendsEachFrameAtItsRecordedTimeDividedByTheSpeed) {
  struct Case {
    double speed;
    std::vector<Micros> arrivals;
  };
  const Case cases[]{
      {1, {Micros{0}, Micros{1'000}, Micros{100'000}, Micros{100'000}, Micros{100'000}, Micros{2'000'000}}},
      {2, {Micros{0}, Micros{500}, Micros{50'000}, Micros{50'000}, Micros{50'000}, Micros{1'000'000}}},
      {0.5, {Micros{0}, Micros{2'000}, Micros{200'000}, Micros{200'000}, Micros{200'000}, Micros{4'000'000}}},
      {10, {Micros{0}, Micros{100}, Micros{10'000}, Micros{10'000}, Micros{10'000}, Micros{200'000}}},
  };
  for (const Case& c : cases) {
    network_.runFor(Micros{12'345});  // the player starts whenever it is made
    startedAt_ = network_.now();
    heard_.clear();
    play(kTrace, c.speed);
    network_.runFor(Micros{10'000'000});
    std::vector<Heard> expected;
    for (std::size_t i = 0; i < kTrace.size(); ++i) expected.push_back({kTrace[i].frame.toString(), c.arrivals[i]});
    EXPECT_EQ(heard_, expected) << "speed " << c.speed;
    EXPECT_TRUE(player_->finished());
    EXPECT_EQ(player_->played(), kTrace.size());
  }
}

TEST_F(Playing, PlaysNothingBeforeItsTimeAndStaysSilentAfterwards) {
  play(kTrace, 1);
  network_.runFor(Micros{99'999});
  EXPECT_EQ(player_->played(), 2u);
  EXPECT_EQ(heard_.size(), 2u);
  network_.runFor(Micros{60'000'000});
  EXPECT_EQ(heard_.size(), kTrace.size());
  EXPECT_EQ(playerEngine_.nextDeadline(), canopen::kNever);  // no timer left behind
  play({}, 1);                                               // an empty trace is over from the start
  EXPECT_TRUE(player_->finished());
  EXPECT_EQ(playerEngine_.nextDeadline(), canopen::kNever);
}

TEST_F(Playing, PlaysTheGoodFramesThenEndsAtARecordItCannotReadSayingWhy) {
  std::vector<can::RecordedFrame> good;
  for (std::int64_t k = 0; k < 3000; ++k) good.push_back(at(1'000 * k, "181#01"));
  play(good, 1, "(3.000000) can0 181#0\n(3.001000) can0 181#02\n");
  network_.runFor(Micros{60'000'000});
  EXPECT_EQ(heard_.size(), good.size());
  EXPECT_EQ(player_->played(), good.size());
  EXPECT_TRUE(player_->finished());
  EXPECT_EQ(broken_, std::vector<std::string>{"t.log:3001: '181#0' is not a CAN frame (ID#DATA, ID#R or ID#Rn, an "
                                              "11-bit ID)"});
  EXPECT_EQ(playerEngine_.nextDeadline(), canopen::kNever);
}

TEST_F(Playing, SaysItIsOverOnceWhenTheLastFrameIsOutOrTheTraceBreaksOff) {
  play(kTrace, 1);
  network_.runFor(Micros{1'999'999});
  EXPECT_TRUE(endsAt_.empty());
  network_.runFor(Micros{60'000'000});
  EXPECT_EQ(endsAt_, std::vector<Micros>{Micros{2'000'000}});  // with the last frame, once

  endsAt_.clear();
  startedAt_ = network_.now();
  play({at(0, "181#01"), at(5'000, "181#02")}, 1, "(0.009000) can0 181#0\n");
  network_.runFor(Micros{60'000'000});
  EXPECT_EQ(endsAt_, std::vector<Micros>{Micros{5'000}});
  EXPECT_EQ(broken_.size(), 1u);

  endsAt_.clear();
  startedAt_ = network_.now();
  play({}, 1);
  EXPECT_EQ(endsAt_, std::vector<Micros>{Micros{0}});  // over from the start
}

// Behind its time, the player leaves its engine's thread to others between rounds of frames.
TEST_F(Playing, ABurstStampedAlikeGoesOut64FramesAMillisecondNoneLost) {
  const std::vector<can::RecordedFrame> burst(1000, at(7, "181#05"));
  play(burst, 1);
  network_.runFor(Micros{60'000'000});
  ASSERT_EQ(heard_.size(), burst.size());
  for (std::size_t i = 0; i < burst.size(); ++i)
    ASSERT_EQ(heard_[i].at, Micros{1'000 * static_cast<std::int64_t>(i / 64)}) << "frame " << i;
  // Frames due later than the pause keep their time.
  heard_.clear();
  startedAt_ = network_.now();
  std::vector<can::RecordedFrame> laterFrames(64, at(0, "181#06"));
  laterFrames.push_back(at(5'000, "181#07"));
  play(laterFrames, 1);
  network_.runFor(Micros{60'000'000});
  ASSERT_EQ(heard_.size(), laterFrames.size());
  EXPECT_EQ(heard_.back().at, Micros{5'000});
}

TEST(ReplaySpeed, TakesFiniteNumbersAboveZeroOnly) {
  const std::pair<const char*, double> good[]{{"1", 1},   {"0.5", 0.5},  {"2", 2},
                                              {"10", 10}, {"1e3", 1000}, {"0.001", 0.001}};
  for (const auto& [text, speed] : good) EXPECT_EQ(parseReplaySpeed(text), speed) << text;
  for (const char* bad : {"", "0", "0.0", "-1", "-0.5", "abc", "2x", " 2", "inf", "nan", "1e999", "+2"})
    EXPECT_EQ(parseReplaySpeed(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace ostrel::sim
