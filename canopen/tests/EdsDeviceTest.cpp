// Whole device descriptions: a CiA 401 digital I/O module as we write it (a file on disk), and one in the style
// of another tool, down to the PDO configuration they yield; and loading files that are missing or malformed.
#include <gtest/gtest.h>

#include <string>

#include "canopen/Eds.h"
#include "canopen/tests/ScratchFolder.h"

namespace ostrel::canopen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Absolute, from the build: __FILE__ may be relative to the build tree (compiler caches rewrite it).
const std::filesystem::path kDio3232 = std::filesystem::path(OSTREL_EDS_DIR) / "ostrel_dio3232.eds";

// Another tool's export: BOM, CRLF, its own casing and spacing, "0x180+$NODEID", CompactSubObj with value and name
// tables, a disabled TPDO, sections and keys of its own.
constexpr std::string_view kThirdPartyStyle = R"([FileInfo]
FileName = di16do16.eds
FileVersion = 2
EDSVersion = 4.0
CreatedBy = EDS tool 3.1

[DeviceInfo]
VendorName = Example Controls Ltd.
VendorNumber = 0x123
ProductName = DI16/DO16
ProductNumber = 1616
RevisionNumber = 2
NrOfRxPdo = 2
NrOfTxPdo = 2

[DummyUsage]
Dummy0005 = 1

[MandatoryObjects]
SupportedObjects = 3
1 = 0x1000
2 = 0x1001
3 = 0x1018

[1000]
ParameterName = Device Type
ObjectType = 7
DataType = 7
AccessType = RO
DefaultValue = 0x30191
ObjFlags = 0

[1001]
ParameterName = Error Register
DataType = 5
AccessType = RO
PDOMapping = 1

[1018]
ParameterName = Identity Object
ObjectType = 9
SubNumber = 2
[1018sub0]
DataType = 5
AccessType = RO
DefaultValue = 1
[1018sub1]
ParameterName = Vendor ID
DataType = 7
AccessType = RO
DefaultValue = 0x123

[OptionalObjects]
SupportedObjects = 0x0B
1 = 0x1003
2 = 0x1400
3 = 0x1401
4 = 0x1600
5 = 0x1601
6 = 0x1800
7 = 0x1801
8 = 0x1A00
9 = 0x1A01
10 = 0x6000
11 = 0x6200

[1003]
ParameterName = Pre-defined Error Field
ObjectType = 8
DataType = 7
AccessType = RO
CompactSubObj = 4

[1400]
parametername = Receive PDO 1 Parameter
objecttype = 9
subnumber = 3
[1400sub0]
parametername = Highest SubIndex
datatype = 5
accesstype = RO
defaultvalue = 2
[1400sub1]
parametername = COB-ID
datatype = 7
accesstype = RW
defaultvalue = 0x200+$NODEID
[1400sub2]
parametername = Transmission Type
datatype = 5
accesstype = RW
defaultvalue = 255

[1401]
parametername = Receive PDO 2 Parameter
objecttype = 9
subnumber = 2
[1401SUB0]
datatype = 5
accesstype = RO
defaultvalue = 1
[1401SUB1]
datatype = 7
accesstype = RW
defaultvalue = 0x300 + $NODEID

[1600]
ParameterName = Receive PDO 1 Mapping
ObjectType = 9
SubNumber = 3
[1600sub0]
DataType = 5
AccessType = RW
DefaultValue = 2
[1600sub1]
DataType = 7
AccessType = RW
DefaultValue = 0x62000108
[1600sub2]
DataType = 7
AccessType = RW
DefaultValue = 0x62000208

[1601]
ParameterName = Receive PDO 2 Mapping
ObjectType = 9
SubNumber = 1
[1601sub0]
DataType = 5
AccessType = RW
DefaultValue = 0

[1800]
ParameterName = Transmit PDO 1 Parameter
ObjectType = 9
SubNumber = 5
[1800sub0]
DataType = 5
AccessType = RO
DefaultValue = 5
[1800sub1]
DataType = 7
AccessType = RW
DefaultValue = 0x180+$NODEID
[1800sub2]
DataType = 5
AccessType = RW
DefaultValue = 254
[1800sub3]
DataType = 6
AccessType = RW
DefaultValue = 100
[1800sub5]
DataType = 6
AccessType = RW
DefaultValue = 0x3E8

[1801]
ParameterName = Transmit PDO 2 Parameter
ObjectType = 9
SubNumber = 2
[1801sub0]
DataType = 5
AccessType = RO
DefaultValue = 1
[1801sub1]
DataType = 7
AccessType = RW
DefaultValue = 0xC0000280+$NODEID

[1a00]
ParameterName = Transmit PDO 1 Mapping
ObjectType = 9
SubNumber = 3
[1a00sub0]
DataType = 5
AccessType = RW
DefaultValue = 2
[1a00sub1]
DataType = 7
AccessType = RW
DefaultValue = 0x60000108
[1a00sub2]
DataType = 7
AccessType = RW
DefaultValue = 0x60000208

[1a01]
ParameterName = Transmit PDO 2 Mapping
ObjectType = 9
SubNumber = 1
[1a01sub0]
DataType = 5
AccessType = RW
DefaultValue = 0

[6000]
ParameterName = Read Input 8-Bit
ObjectType = 8
DataType = 5
AccessType = RO
PDOMapping = 1
CompactSubObj = 2
[6000Name]
NrOfEntries = 2
1 = Inputs 1-8
2 = Inputs 9-16

[6200]
ParameterName = Write Output 8-Bit
ObjectType = 8
DataType = 5
AccessType = RWW
PDOMapping = 1
DefaultValue = 0
CompactSubObj = 2
[6200Value]
NrOfEntries = 1
2 = 0xFF

[Tools]
Count = 1
Tool1 = EDS tool 3.1
)";

// Gives the other tool's file as it lies on disk: a UTF-8 byte order mark in front and every '\n'
// preceded by '\r', so the reader meets both across the whole text.
std::string asThirdPartyFile() {
  std::string out = "\xEF\xBB\xBF";
  for (const char c : kThirdPartyStyle) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Builds an expected PDO; inhibit time and event timer default to 0 for PDOs whose parameter
// sections leave them out.
EdsPdo pdo(std::uint16_t number, std::uint32_t cobId, std::uint8_t transmissionType, std::vector<PdoMapping> mapping,
           std::uint16_t inhibit_100us = 0, std::uint16_t event_ms = 0) {
  EdsPdo p;
  p.number = number;
  p.config.cobId = cobId;
  p.config.transmissionType = transmissionType;
  p.config.inhibitTime_100us = inhibit_100us;
  p.config.eventTimer_ms = event_ms;
  p.config.mapping = std::move(mapping);
  return p;
}

// PDOs are compared in order, by number and whole configuration; the size is asserted first so the
// loop never indexes past `actual`.
void expectPdos(const std::vector<EdsPdo>& actual, const std::vector<EdsPdo>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].number, expected[i].number) << i;
    EXPECT_EQ(actual[i].config, expected[i].config) << "PDO " << expected[i].number;
  }
}

TEST(EdsDevice, Cia401DigitalIoYieldsItsDictionaryAndFourPdosEachWay) {
  // Node 0x10: any $NODEID in the file resolves to 16.
  const EdsResult r = loadEds(kDio3232, 0x10);
  ASSERT_TRUE(r.ok()) << r.error().message;
  const EdsDevice& d = r.device();

  EXPECT_EQ(d.info.vendorName, "Ostrel Test Devices");
  EXPECT_EQ(d.info.productName, "DIO 32/32");
  EXPECT_EQ(d.info.vendorNumber, 0x4F2u);
  EXPECT_EQ(d.info.productNumber, 0x00401032u);
  EXPECT_EQ(d.info.revisionNumber, 0x00010003u);

  const ObjectDictionary& od = d.dictionary;
  EXPECT_EQ(od.getUnsigned(0x1000, 0), 0x00030191u);
  EXPECT_EQ(od.find(0x1000, 0)->access, Access::ReadOnly);
  EXPECT_TRUE(od.find(0x1001, 0)->pdoMappable);
  EXPECT_EQ(od.getUnsigned(0x1018, 0), 4u);
  EXPECT_EQ(od.getUnsigned(0x1018, 2), 0x00401032u);
  // The string is stored as its bytes, with no terminator, and keeps the Const access.
  EXPECT_EQ(od.find(0x1008, 0)->value, (Bytes{'D', 'I', 'O', ' ', '3', '2', '/', '3', '2'}));
  EXPECT_EQ(od.find(0x1008, 0)->access, Access::Const);
  EXPECT_EQ(od.find(0x1800, 4), nullptr) << "sub-index 4 has no section";
  for (std::uint8_t sub = 1; sub <= 4; ++sub) {
    const ObjectEntry* in = od.find(0x6000, sub);
    const ObjectEntry* out = od.find(0x6200, sub);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->type, DataType::Unsigned8);
    EXPECT_EQ(in->access, Access::ReadOnly);
    EXPECT_TRUE(in->pdoMappable);
    EXPECT_EQ(out->access, Access::ReadWrite);
    EXPECT_TRUE(out->pdoMappable);
  }
  // A manufacturer object at 0x2000 is read alongside the profile objects.
  EXPECT_EQ(od.getUnsigned(0x2000, 0), 10u);
  EXPECT_EQ(d.objectNames.at(0x6200), "Write output 8-bit");
  // subNames are keyed by the index shifted left by 8 plus the sub-index: 0x600003 is 0x6000 sub
  // 3.
  EXPECT_EQ(d.subNames.at(0x600003), "Read input 17h to 24h");

  // PDOs 3 and 4 carry bit 31 in their COB-IDs, which marks them disabled while their mapping is
  // still kept.
  expectPdos(d.rpdos, {pdo(1, 0x210, 0xFF, {{0x6200, 1, 8}}), pdo(2, 0x310, 0xFF, {{0x6200, 2, 8}}),
                       pdo(3, 0x80000410, 0xFF, {{0x6200, 3, 8}}), pdo(4, 0x80000510, 0xFF, {{0x6200, 4, 8}})});
  expectPdos(d.tpdos, {pdo(1, 0x190, 0xFF, {{0x6000, 1, 8}}, 0, 500), pdo(2, 0x290, 0xFF, {{0x6000, 2, 8}}),
                       pdo(3, 0x80000390, 0xFF, {{0x6000, 3, 8}}), pdo(4, 0x80000490, 0xFF, {{0x6000, 4, 8}})});
  // valid() follows that bit: TPDO 2 (0x290) is valid, TPDO 3 (0x80000390) is not.
  EXPECT_TRUE(d.tpdos[1].config.valid());
  EXPECT_FALSE(d.tpdos[2].config.valid());
}

TEST(EdsDevice, ThirdPartyStyleWithNodeIdLastAndCompactArrays) {
  // Node 0x7F turns 0x200+$NODEID into 0x27F, the spaced 0x300 + $NODEID into 0x37F, and
  // 0xC0000280+$NODEID into 0xC00002FF.
  const EdsResult r = parseEds(asThirdPartyFile(), 0x7F);
  ASSERT_TRUE(r.ok()) << r.error().message;
  const EdsDevice& d = r.device();
  EXPECT_EQ(d.info.vendorName, "Example Controls Ltd.");
  EXPECT_EQ(d.info.productNumber, 1616u);

  const ObjectDictionary& od = d.dictionary;
  EXPECT_EQ(od.getUnsigned(0x1001, 0), 0u) << "no DefaultValue: zero";
  // CompactSubObj = 4 with no tables gives sub-index 0 the count 4, and sub-indices 1..4 the
  // object's DataType 7, read here as UNSIGNED32.
  EXPECT_EQ(od.getUnsigned(0x1003, 0), 4u);
  EXPECT_EQ(od.find(0x1003, 4)->type, DataType::Unsigned32);
  EXPECT_EQ(od.getUnsigned(0x6000, 0), 2u);
  EXPECT_TRUE(od.find(0x6000, 2)->pdoMappable);
  // [6000] has CompactSubObj = 2, so sub-index 3 does not exist; its [6000Name] table names sub 2
  // (key 0x600002).
  EXPECT_EQ(od.find(0x6000, 3), nullptr);
  // [6200Value] lists only sub 2, so sub 1 takes the object's DefaultValue 0.
  EXPECT_EQ(od.getUnsigned(0x6200, 1), 0u);
  EXPECT_EQ(od.getUnsigned(0x6200, 2), 0xFFu);
  EXPECT_EQ(d.subNames.at(0x600002), "Inputs 9-16");

  // The RPDO 1 mapping 0x62000108 reads as index 0x6200, sub 1, 8 bits. RPDO 2 has no sub-index 2
  // section and an empty mapping, yet its transmission type comes out 0xFF.
  expectPdos(d.rpdos, {pdo(1, 0x27F, 0xFF, {{0x6200, 1, 8}, {0x6200, 2, 8}}), pdo(2, 0x37F, 0xFF, {})});
  // TPDO 1 has type 254, an inhibit of 100 × 100 µs, and an event timer of 0x3E8 = 1000 ms, taken
  // from sub 5 although sub 4 is absent.
  expectPdos(d.tpdos, {pdo(1, 0x1FF, 254, {{0x6000, 1, 8}, {0x6000, 2, 8}}, 100, 1000), pdo(2, 0xC00002FF, 0xFF, {})});
  // 0xC00002FF carries both bit 31 (not valid) and bit 30 (no RTR).
  EXPECT_FALSE(d.tpdos[1].config.valid());
  EXPECT_FALSE(d.tpdos[1].config.rtrAllowed());
}

using EdsFile = test::ScratchFolder;

TEST_F(EdsFile, MissingOrUnreadableIsNotMalformed) {
  for (const std::filesystem::path& path : {dir / "absent.eds", dir}) {
    const EdsResult r = loadEds(path, 1);
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().kind, EdsErrorKind::FileUnreadable) << path;
    EXPECT_EQ(r.error().line, 0u);
    EXPECT_NE(r.error().message.find(path.string()), std::string::npos) << r.error().message;
  }

  const EdsResult malformed = loadEds(write("bad.eds", "[FileInfo]\r\nFileName=bad.eds\r\nthis is no entry\r\n"), 1);
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error().kind, EdsErrorKind::Syntax);
  EXPECT_EQ(malformed.error().line, 3u);

  // The same third-party text, written with BOM and CRLF, loads from a file just as it parsed from
  // memory.
  const EdsResult good = loadEds(write("good.eds", asThirdPartyFile()), 0x7F);
  ASSERT_TRUE(good.ok()) << good.error().message;
  EXPECT_EQ(good.device().tpdos.size(), 2u);
}

// The cap counts the file's bytes before parsing, and a text exactly at the cap still loads.
TEST_F(EdsFile, AboveTheSizeCapIsRefusedBeforeParsing) {
  std::string atCap = asThirdPartyFile();
  // resize pads with blank lines up to exactly kEdsMaxFileBytes; this needs the third-party text
  // to be shorter than the cap.
  atCap.resize(kEdsMaxFileBytes, '\n');  // blank lines up to the cap
  const EdsResult fits = loadEds(write("at-cap.eds", atCap), 1);
  EXPECT_TRUE(fits.ok()) << fits.error().message;
  const EdsResult r = loadEds(write("huge.eds", atCap + "\n"), 1);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, EdsErrorKind::TooLarge);
  EXPECT_EQ(r.error().line, 0u);
}

}  // namespace
}  // namespace ostrel::canopen
