// share/eds/ostrel_io401.eds as a reader sees it: CiA 401 identity, channel counts and the PDO
// layout with COB-IDs relative to the node ID.
#include <gtest/gtest.h>

#include "canopen/Eds.h"
#include "sim/tests/IoDeviceFixture.h"

namespace ostrel::sim {
namespace {

using canopen::PdoMapping;

// Builds the expected mapping for consecutive subindices first..last of one object, each `bits`
// wide. For example, channels(0x6411, 5, 8, 16) yields subs 5, 6, 7 and 8 at 16 bits. It yields
// nothing when first > last.
std::vector<PdoMapping> channels(std::uint16_t index, std::uint8_t first, std::uint8_t last, std::uint8_t bits) {
  std::vector<PdoMapping> m;
  for (std::uint8_t sub = first; sub <= last; ++sub) m.push_back({index, sub, bits});
  return m;
}

// Holds one expected PDO in the field order of the initializer lists below: inhibit time in 100 µs
// units, event timer in milliseconds.
struct PdoRow {
  std::uint16_t number;
  std::uint32_t cobId;
  std::uint8_t type;
  std::uint16_t inhibit_100us;
  std::uint16_t eventTimer_ms;
  std::vector<PdoMapping> mapping;
};

// The size check stops the test before actual is indexed out of range. Rows are matched by
// position, so the order in which the loader lists the PDOs matters.
void expectPdos(const std::vector<canopen::EdsPdo>& actual, const std::vector<PdoRow>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("PDO " + std::to_string(expected[i].number));
    const canopen::PdoConfig& c = actual[i].config;
    EXPECT_EQ(actual[i].number, expected[i].number);
    EXPECT_EQ(c.cobId, expected[i].cobId);
    EXPECT_EQ(c.transmissionType, expected[i].type);
    EXPECT_EQ(c.inhibitTime_100us, expected[i].inhibit_100us);
    EXPECT_EQ(c.eventTimer_ms, expected[i].eventTimer_ms);
    EXPECT_EQ(c.mapping, expected[i].mapping);
  }
}

TEST(Io401Eds, Cia401DeviceWithNodeRelativeCobIdsAndTheDefaultMapping) {
  // The EDS is loaded for node 0x20, so the COB-IDs below come out node-relative. RPDO1 is 0x200 +
  // 0x20 = 0x220 and TPDO1 is 0x180 + 0x20 = 0x1A0.
  const canopen::EdsResult r = canopen::loadEds(kIo401Eds, 0x20);
  ASSERT_TRUE(r.ok()) << r.error().message;
  const canopen::EdsDevice& d = r.device();
  const canopen::ObjectDictionary& od = d.dictionary;

  EXPECT_EQ(d.info.vendorName, "Ostrel Console");
  EXPECT_EQ(od.getUnsigned(0x1000, 0), 0x000F0191u) << "CiA 401 with digital and analog inputs and outputs";
  EXPECT_EQ(od.getUnsigned(0x1005, 0), 0x80u);
  EXPECT_EQ(od.getUnsigned(0x1014, 0), 0xA0u);
  EXPECT_EQ(od.getUnsigned(0x1017, 0), 500u);
  EXPECT_GT(od.find(0x1008, 0)->value.size(), 4u) << "read by segmented SDO";
  for (std::uint8_t sub = 1; sub <= 4; ++sub) EXPECT_NE(od.find(0x1018, sub), nullptr) << sub;

  struct Channels {
    std::uint16_t index;
    std::uint64_t count;
    canopen::DataType type;
    bool writable;
  };
  // In each channel object, sub 0 holds the channel count. Only the entry at that last subindex is
  // checked for type, access and PDO mapping.
  for (const Channels& c : {Channels{0x6000, 2, canopen::DataType::Unsigned8, false},
                            Channels{0x6200, 2, canopen::DataType::Unsigned8, true},
                            Channels{0x6401, 12, canopen::DataType::Integer16, false},
                            Channels{0x6411, 12, canopen::DataType::Integer16, true}}) {
    SCOPED_TRACE(c.index);
    // This is an ASSERT so that the lookup below only runs with a count taken from the dictionary.
    ASSERT_EQ(od.getUnsigned(c.index, 0), c.count);
    const canopen::ObjectEntry* last = od.find(c.index, static_cast<std::uint8_t>(c.count));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->type, c.type);
    EXPECT_EQ(last->writable(), c.writable);
    EXPECT_TRUE(last->pdoMappable);
  }

  expectPdos(d.rpdos, {{1, 0x220, 255, 0, 0, channels(0x6200, 1, 2, 8)},
                       {2, 0x320, 1, 0, 0, channels(0x6411, 1, 4, 16)},
                       {3, 0x420, 255, 0, 0, channels(0x6411, 5, 8, 16)},
                       {4, 0x520, 255, 0, 0, channels(0x6411, 9, 12, 16)}});
  // TPDO2 and TPDO3 carry bit 30 (0x40000000) in their COB-IDs, which is the setting under which
  // the device tests get no answer to a remote request. TPDO1's inhibit of 100 units is 10 ms.
  expectPdos(d.tpdos, {{1, 0x1A0, 255, 100, 0, channels(0x6000, 1, 2, 8)},
                       {2, 0x400002A0, 1, 0, 0, channels(0x6401, 1, 4, 16)},
                       {3, 0x400003A0, 0, 0, 0, channels(0x6401, 5, 8, 16)},
                       {4, 0x4A0, 253, 0, 0, channels(0x6401, 9, 12, 16)}});
}

}  // namespace
}  // namespace ostrel::sim
