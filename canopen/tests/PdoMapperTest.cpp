/*
 * Checks the mapper that turns a list of raw mapping entries into a PDO payload layout against a
 * small object dictionary. The fixture fills the dictionary with objects of each width, plus
 * objects that break one mapping rule each. Each test compiles a mapping with compile(), then
 * moves values with pack() from the dictionary into an 8-byte frame or with unpack() from a frame
 * into the dictionary. Packing and unpacking share one table of cases, so each layout is checked
 * in both directions. Entries use the raw 32-bit form: index in the top 16 bits, sub-index next,
 * bit length in the low byte.
 */
#include "canopen/PdoMapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::canopen {
namespace {

// Renders the first n bytes as upper-case hex, high nibble first, so the result compares directly
// with the frame strings in the cases.
std::string hex(const PdoBytes& bytes, std::size_t n) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 0xF];
  }
  return s;
}

// Parses byte pairs from the front of the text; bytes past its end stay zero, so a short frame
// string gives a zero-padded payload.
PdoBytes fromHex(const std::string& text) {
  PdoBytes b{};
  for (std::size_t i = 0; i < text.size() / 2; ++i)
    b[i] = static_cast<std::uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
  return b;
}

// Keeps the entries in the order given, which is the order they fill the payload from bit 0
// upward.
std::vector<PdoMapping> mappingOf(std::initializer_list<std::uint32_t> raw) {
  std::vector<PdoMapping> m;
  for (const std::uint32_t r : raw) m.push_back(PdoMapping::fromRaw(r));
  return m;
}

class PdoMapperTest : public ::testing::Test {
 protected:
  // The last argument of each add marks the object PDO-mappable, and 0x2005 is the one object left
  // unmappable. 0x2006 and 0x2007 are mappable but readable or writable only, for the direction
  // checks. 0x2008 is a two-byte string, a type the mapper refuses.
  PdoMapperTest() {
    for (std::uint8_t sub = 1; sub <= 3; ++sub)
      od.addUnsigned(0x2000, sub, DataType::Boolean, Access::ReadWrite, 0, true);
    od.addUnsigned(0x2001, 1, DataType::Unsigned16, Access::ReadWrite, 0, true);
    od.addUnsigned(0x2001, 2, DataType::Unsigned16, Access::ReadWrite, 0, true);
    od.addUnsigned(0x2002, 1, DataType::Unsigned8, Access::ReadWrite, 0, true);
    od.addUnsigned(0x2003, 1, DataType::Unsigned32, Access::ReadWrite, 0, true);
    od.addUnsigned(0x2004, 1, DataType::Unsigned64, Access::ReadWrite, 0, true);
    od.addUnsigned(0x2005, 0, DataType::Unsigned8, Access::ReadWrite, 0, false);
    od.addUnsigned(0x2006, 0, DataType::Unsigned16, Access::ReadOnly, 0, true);
    od.addUnsigned(0x2007, 0, DataType::Unsigned16, Access::WriteOnly, 0, true);
    const std::uint8_t text[] = {'a', 'b'};
    od.add(0x2008, 0, DataType::VisibleString, Access::ReadWrite, text, true);
  }
  ObjectDictionary od;
};

struct CompileCase {
  const char* name;
  std::vector<PdoMapping> mapping;
  PdoDirection direction;
  SdoAbort expected;
};

TEST_F(PdoMapperTest, RefusesInvalidMappingsAndKeepsThePreviousOne) {
  // Lengths count whole bits: "65 bits" is the 64 of 0x2004 plus one boolean, and "72 bits of
  // bytes" is 32 + 32 + 8, each over the 64-bit payload. A zero-length entry, or one wider than
  // its object, is refused as incompatible rather than unmappable. Index 0x0008 is refused as not
  // mappable, while indices up to 0x0007 serve as dummies in the other cases.
  const std::vector<CompileCase> cases = {
      {"missing object", mappingOf({0x20090008}), PdoDirection::Receive, SdoAbort::NotMappable},
      {"missing sub-index", mappingOf({0x20010308}), PdoDirection::Receive, SdoAbort::NotMappable},
      {"not PDO-mappable", mappingOf({0x20050008}), PdoDirection::Transmit, SdoAbort::NotMappable},
      {"read-only into RPDO", mappingOf({0x20060010}), PdoDirection::Receive, SdoAbort::NotMappable},
      {"write-only into TPDO", mappingOf({0x20070010}), PdoDirection::Transmit, SdoAbort::NotMappable},
      {"string", mappingOf({0x20080010}), PdoDirection::Receive, SdoAbort::NotMappable},
      {"not a dummy type", mappingOf({0x00080020}), PdoDirection::Receive, SdoAbort::NotMappable},
      {"entry longer than object", mappingOf({0x20020110}), PdoDirection::Receive, SdoAbort::ParameterIncompatible},
      {"dummy longer than type", mappingOf({0x00020010}), PdoDirection::Receive, SdoAbort::ParameterIncompatible},
      {"zero-bit entry", mappingOf({0x20020100}), PdoDirection::Receive, SdoAbort::ParameterIncompatible},
      {"65 bits", mappingOf({0x20040140, 0x20000101}), PdoDirection::Receive, SdoAbort::PdoLengthExceeded},
      {"72 bits of bytes", mappingOf({0x20030120, 0x20030120, 0x20020108}), PdoDirection::Transmit,
       SdoAbort::PdoLengthExceeded},
      {"error after a good entry", mappingOf({0x20030120, 0x20050008}), PdoDirection::Receive, SdoAbort::NotMappable},
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.name);
    PdoMapper mapper;
    // Each case starts from a mapper holding a valid 16-bit mapping of 0x2001 sub 1. After the
    // refused compile, frameBytes() must still be 2, so a failing compile leaves the earlier
    // layout in place, even when a good entry came before the bad one.
    ASSERT_EQ(mapper.compile(od, mappingOf({0x20010110}), PdoDirection::Receive), SdoAbort::None);
    EXPECT_EQ(mapper.compile(od, c.mapping, c.direction), c.expected);
    EXPECT_EQ(mapper.frameBytes(), 2);
  }
}

TEST_F(PdoMapperTest, AcceptsExactlySixtyFourBitsAndEmptyMappings) {
  PdoMapper mapper;
  // 32 + 16 bits plus a 16-bit dummy at index 6 is exactly 64 bits, so 8 bytes; an empty mapping
  // also compiles and leaves a zero-byte frame.
  EXPECT_EQ(mapper.compile(od, mappingOf({0x20030120, 0x20010110, 0x00060010}), PdoDirection::Transmit),
            SdoAbort::None);
  EXPECT_EQ(mapper.frameBytes(), 8);
  EXPECT_EQ(mapper.compile(od, {}, PdoDirection::Transmit), SdoAbort::None);
  EXPECT_EQ(mapper.frameBytes(), 0);
}

struct PackingCase {
  const char* name;
  std::vector<PdoMapping> mapping;
  std::vector<std::uint64_t> values;  // one per non-dummy entry, in mapping order
  std::string frame;                  // payload bytes, CiA 301 bit order
};

const std::vector<PackingCase>& packingCases() {
  // In "two 12-bit entries", 0xABC fills bits 0–11 and 0xDEF bits 12–23, so byte 0 is BC, byte 1
  // joins A and F into FA, byte 2 is DE and 0x12 is byte 3. In "1-bit dummy gap" the payload is
  // 0b10 | 0xFFFF << 5 = 0x1FFFE2, bytes E2 FF 1F, with the dummy bits zero. "32-bit at bit 1"
  // gives 1 | 0x80000001 << 1 = 0x100000003.
  static const std::vector<PackingCase> cases = {
      {"three 1-bit booleans", mappingOf({0x20000101, 0x20000201, 0x20000301}), {1, 0, 1}, "05"},
      {"two 12-bit entries and a byte",
       mappingOf({0x2001010C, 0x2001020C, 0x20020108}),
       {0xABC, 0xDEF, 0x12},
       "BCFADE12"},
      {"32-bit, dummy byte, 16-bit",
       mappingOf({0x20030120, 0x00050008, 0x20010110}),
       {0x11223344, 0xBEEF},
       "4433221100EFBE"},
      {"32-bit at bit 1", mappingOf({0x20000101, 0x20030120}), {1, 0x80000001}, "0300000001"},
      {"64-bit", mappingOf({0x20040140}), {0x0102030405060708}, "0807060504030201"},
      {"16 bits of a 32-bit object, then a byte", mappingOf({0x20030110, 0x20020108}), {0xBEEF, 0x12}, "EFBE12"},
      {"two nibbles", mappingOf({0x20020104, 0x20010104}), {0xA, 0x5}, "5A"},
      {"1-bit dummy gap", mappingOf({0x00010001, 0x20000101, 0x00070003, 0x20010110}), {1, 0xFFFF}, "E2FF1F"},
  };
  return cases;
}

std::vector<std::pair<std::uint16_t, std::uint8_t>> mappedObjects(const std::vector<PdoMapping>& mapping) {
  std::vector<std::pair<std::uint16_t, std::uint8_t>> objects;
  for (const PdoMapping& m : mapping)
    if (m.index > 0x0007) objects.emplace_back(m.index, m.sub);
  return objects;
}

TEST_F(PdoMapperTest, PacksObjectsIntoFrames) {
  for (const PackingCase& c : packingCases()) {
    SCOPED_TRACE(c.name);
    PdoMapper mapper;
    ASSERT_EQ(mapper.compile(od, c.mapping, PdoDirection::Transmit), SdoAbort::None);
    const auto objects = mappedObjects(c.mapping);
    // Values are written only after compile(), so the expected frame shows that pack() reads the
    // dictionary at the time it runs.
    for (std::size_t i = 0; i < objects.size(); ++i) od.setUnsigned(objects[i].first, objects[i].second, c.values[i]);
    // frameBytes() is the mapped bit count rounded up to whole bytes: the 21 bits of the dummy-gap
    // case give 3.
    EXPECT_EQ(mapper.frameBytes(), c.frame.size() / 2);
    const PdoBytes packed = mapper.pack();
    EXPECT_EQ(hex(packed, mapper.frameBytes()), c.frame);
    // Bytes past frameBytes() must come out zero; this compares the remaining hex digits of all 8
    // bytes with a run of '0'.
    EXPECT_EQ(hex(packed, 8).substr(c.frame.size()), std::string(16 - c.frame.size(), '0'));
  }
}

TEST_F(PdoMapperTest, UnpacksFramesIntoObjects) {
  for (const PackingCase& c : packingCases()) {
    SCOPED_TRACE(c.name);
    PdoMapper mapper;
    ASSERT_EQ(mapper.compile(od, c.mapping, PdoDirection::Receive), SdoAbort::None);
    // Stale ones everywhere: a missed clear or a bit written into a neighbour shows.
    const auto objects = mappedObjects(c.mapping);
    for (const auto& [index, sub] : objects) od.setUnsigned(index, sub, ~std::uint64_t{0});
    // Unmapped frame bits set as well: they must not leak into any object.
    PdoBytes frame = fromHex(c.frame);
    for (std::size_t i = c.frame.size() / 2; i < 8; ++i) frame[i] = 0xFF;
    mapper.unpack(frame);
    // Each object must end with exactly its case value. So unpack() has to clear the stale high
    // ones and take no bits from neighbouring entries or from the padding.
    for (std::size_t i = 0; i < objects.size(); ++i)
      EXPECT_EQ(od.getUnsigned(objects[i].first, objects[i].second), c.values[i]) << "object " << i;
  }
}

TEST_F(PdoMapperTest, ShortEntriesCarryTheLowBitsAndReceiveZeroExtended) {
  PdoMapper tx;
  // The mapping takes the low 4 bits of 0x2002, then the low 8 bits of 0x2001. 0xFA gives A at
  // bits 0–3 and 0x1234 gives 0x34 at bits 4–11, so the payload is 0x34A, sent as 4A 03.
  ASSERT_EQ(tx.compile(od, mappingOf({0x20020104, 0x20010108}), PdoDirection::Transmit), SdoAbort::None);
  od.setUnsigned(0x2002, 1, 0xFA);
  od.setUnsigned(0x2001, 1, 0x1234);
  EXPECT_EQ(hex(tx.pack(), tx.frameBytes()), "4A03");

  PdoMapper rx;
  ASSERT_EQ(rx.compile(od, mappingOf({0x20020104, 0x20010108}), PdoDirection::Receive), SdoAbort::None);
  rx.unpack(fromHex("4A03"));
  // Unpacked into objects that still hold 0xFA and 0x1234, each gets only its entry's bits with
  // zeros above: 0x0A and 0x34.
  EXPECT_EQ(od.getUnsigned(0x2002, 1), 0x0A);
  EXPECT_EQ(od.getUnsigned(0x2001, 1), 0x34);
}

TEST_F(PdoMapperTest, CompiledMappingSurvivesItsObjectsBeingAddedAgain) {
  PdoMapper rx;
  ASSERT_EQ(rx.compile(od, mappingOf({0x20030120}), PdoDirection::Receive), SdoAbort::None);
  // A one-byte value under a 32-bit slot: the next frame would be written past its end.
  EXPECT_FALSE(od.addUnsigned(0x2003, 1, DataType::Unsigned8, Access::ReadWrite, 0, true));
  // The refused add leaves the object at 32 bits, so four bytes still fit: 44 33 22 11 read low
  // byte first is 0x11223344.
  EXPECT_EQ(od.find(0x2003, 1)->type, DataType::Unsigned32);
  rx.unpack(fromHex("44332211"));
  EXPECT_EQ(od.getUnsigned(0x2003, 1), 0x11223344u);

  // Added again with its own type: the new value is what the mapping sends.
  PdoMapper tx;
  ASSERT_EQ(tx.compile(od, mappingOf({0x20030120}), PdoDirection::Transmit), SdoAbort::None);
  // Adding again with the same type succeeds and replaces the value; the mapper compiled earlier
  // sends the new 0xCAFEF00D, low byte first.
  EXPECT_TRUE(od.addUnsigned(0x2003, 1, DataType::Unsigned32, Access::ReadWrite, 0xCAFEF00D, true));
  EXPECT_EQ(hex(tx.pack(), tx.frameBytes()), "0DF0FECA");
}

}  // namespace
}  // namespace ostrel::canopen
