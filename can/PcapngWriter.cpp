/*
 * Encodes CAN frames as little-endian pcapng blocks, each wrapped by block() so that its total
 * length sits both before and after the body. PcapngWriter::frame emits the section header once
 * per section, then an interface description the first time a name appears, then an enhanced
 * packet block. That block's interface ID is the name's index in interfaces_. restart() clears
 * both begun_ and interfaces_, so the next frame opens a fresh section and describes its
 * interfaces anew.
 */
#include "can/PcapngWriter.h"

#include <algorithm>
#include <utility>

namespace ostrel::can {

namespace {

constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr std::uint16_t kShbUserApplication = 4;
constexpr std::uint16_t kIfName = 2;
constexpr std::string_view kApplication = "Ostrel Console";

// Low byte first, so the output is little-endian whatever the host's byte order.
void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
void padTo32Bits(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

// A text option, padded to 32 bits.
void putOption(std::string& body, std::uint16_t code, std::string_view value) {
  put16(body, code);
  // The length is the value's own, before padding: "Ostrel Console" is 14 bytes, followed by two
  // zero bytes to reach 16.
  put16(body, static_cast<std::uint16_t>(value.size()));
  body += value;
  padTo32Bits(body);
}
void putEndOfOptions(std::string& body) { put32(body, 0); }

// Type, total length, body, total length again (readers walk backwards with it too).
std::string block(std::uint32_t type, const std::string& body) {
  std::string out;
  // The 12 covers the type word and the two length words around the body.
  const auto length = static_cast<std::uint32_t>(body.size() + 12);
  put32(out, type);
  put32(out, length);
  out += body;
  put32(out, length);
  return out;
}

std::string sectionHeader() {
  std::string body;
  put32(body, kByteOrderMagic);
  put16(body, 1);  // version 1.0
  put16(body, 0);
  put32(body, 0xFFFFFFFF);  // section length: not known while the trace grows
  put32(body, 0xFFFFFFFF);
  putOption(body, kShbUserApplication, kApplication);
  putEndOfOptions(body);
  return block(kPcapngSectionHeader, body);
}

std::string interfaceDescription(std::string_view name) {
  std::string body;
  put16(body, kLinkTypeSocketCan);
  put16(body, 0);  // reserved
  put32(body, 0);  // snapshot length: no limit
  putOption(body, kIfName, name);
  putEndOfOptions(body);
  return block(kPcapngInterfaceDescription, body);
}

// struct can_frame as a SocketCAN capture holds it: the identifier in network byte order.
std::string socketCanFrame(const Frame& frame) {
  // The RTR flag shares the 32-bit identifier word, as SocketCAN lays it out.
  const std::uint32_t id = frame.id() | (frame.remote() ? kSocketCanRtrFlag : 0u);
  std::string out{static_cast<char>(id >> 24), static_cast<char>((id >> 16) & 0xFF),
                  static_cast<char>((id >> 8) & 0xFF), static_cast<char>(id & 0xFF)};
  out += static_cast<char>(frame.size());
  out.append(3, '\0');
  // Always kMaxDataLength bytes; positions past the frame's data are zero.
  for (std::size_t i = 0; i < kMaxDataLength; ++i) out += static_cast<char>(i < frame.data().size() ? frame[i] : 0);
  return out;
}

std::string enhancedPacket(std::uint32_t interface, std::chrono::microseconds at, const Frame& frame) {
  // The 64-bit microsecond count is written high word first, then low word.
  const auto stamp = static_cast<std::uint64_t>(at.count());
  const std::string packet = socketCanFrame(frame);
  std::string body;
  put32(body, interface);
  put32(body, static_cast<std::uint32_t>(stamp >> 32));
  put32(body, static_cast<std::uint32_t>(stamp & 0xFFFFFFFF));
  put32(body, static_cast<std::uint32_t>(packet.size()));  // captured
  put32(body, static_cast<std::uint32_t>(packet.size()));  // on the wire
  body += packet;
  return block(kPcapngEnhancedPacket, body);
}

}  // namespace

std::string PcapngWriter::frame(std::chrono::microseconds at, std::string_view interface, const Frame& frame) {
  std::string out;
  // exchange hands back the old flag, so only the first call after construction or restart()
  // prepends the header.
  if (!std::exchange(begun_, true)) out = sectionHeader();
  auto known = std::find(interfaces_.begin(), interfaces_.end(), interface);
  if (known == interfaces_.end()) {
    out += interfaceDescription(interface);
    // A new name's ID is its position in insertion order: the third distinct interface gets ID 2.
    known = interfaces_.insert(interfaces_.end(), std::string(interface));
  }
  return out + enhancedPacket(static_cast<std::uint32_t>(known - interfaces_.begin()), at, frame);
}

void PcapngWriter::restart() {
  begun_ = false;
  interfaces_.clear();
}

}  // namespace ostrel::can
