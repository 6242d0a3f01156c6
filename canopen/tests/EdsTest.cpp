// The EDS/DCF reader on small texts: how values are written, what is tolerated, and which line each error names.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "canopen/Eds.h"

namespace ostrel::canopen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the given lines, each ending in '\n', so the n-th item is line n of the text; the line
// numbers in the cases below are counted this way.
std::string lines(std::initializer_list<std::string_view> text) {
  std::string out;
  for (const std::string_view line : text) out.append(line).append("\n");
  return out;
}

// What every EDS has: [DeviceInfo], and [MandatoryObjects] with the device type, error register and identity
// (four dictionary entries).
constexpr std::string_view kDeviceInfo =
    "[DeviceInfo]\nVendorName=Ostrel Test Devices\nVendorNumber=0x4F2\n";  // 3 lines
constexpr std::string_view kMandatoryList =
    "[MandatoryObjects]\nSupportedObjects=3\n1=0x1000\n2=0x1001\n3=0x1018\n";  // 5 lines
constexpr std::string_view kMandatoryObjects =
    "[1000]\nDataType=0x0007\nAccessType=ro\nDefaultValue=0x30191\n"
    "[1001]\nDataType=0x0005\nAccessType=ro\n"
    "[1018]\nObjectType=0x9\nSubNumber=2\n"
    "[1018sub0]\nDataType=0x0005\nAccessType=ro\nDefaultValue=1\n"
    "[1018sub1]\nDataType=0x0007\nAccessType=ro\nDefaultValue=0x4F2\n";  // 18 lines
// These are the four entries kMandatoryObjects yields: 0x1000, 0x1001, and 0x1018 sub-indices 0
// and 1. The 0x1018 record itself adds none.
constexpr std::size_t kMandatoryEntries = 4;

// `body` made a whole EDS: what it lacks of the above goes after it, so that its line numbers stay.
EdsResult parseDevice(std::string_view body, std::uint8_t nodeId) {
  std::string text(body);
  // A body without a final newline would otherwise run into the first appended header.
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  // The checks look at `body`, so a body with its own [DeviceInfo] or [MandatoryObjects] gets none
  // added. kMandatoryObjects is always appended, so such a body must not describe those objects
  // again.
  if (body.find("[DeviceInfo]") == std::string_view::npos) text += kDeviceInfo;
  // A blank line separates the list from the object sections.
  if (body.find("[MandatoryObjects]") == std::string_view::npos) text += std::string(kMandatoryList) + "\n";
  return parseEds(text + std::string(kMandatoryObjects), nodeId);
}

// One manufacturer VAR at 0x2000; the DefaultValue is on line 8.
std::string oneVar(std::string_view dataType, std::string_view defaultValue) {
  // DataType comes after DefaultValue, so these cases pass only if a value is converted once the
  // whole section has been read.
  return lines({"[OptionalObjects]", "SupportedObjects=1", "1=0x2000", "[2000]", "ParameterName=Value under test",
                "ObjectType=0x7", "AccessType=rw", "DefaultValue=" + std::string(defaultValue),
                "DataType=" + std::string(dataType)});
}

Bytes valueOf(const EdsResult& result, std::uint16_t index, std::uint8_t sub) {
  // Empty stands alike for a failed parse, a missing entry or an empty value, so cases expecting
  // empty bytes check ok() and the entry separately.
  if (!result.ok()) return {};
  const ObjectEntry* e = result.device().dictionary.find(index, sub);
  return e == nullptr ? Bytes{} : e->value;
}

TEST(EdsValues, NumbersStringsAndNodeIdAsToolsWriteThem) {
  struct Case {
    std::string_view dataType;
    std::string_view text;
    std::uint8_t nodeId;
    Bytes expected;
  };
  // Worked examples: '037' is octal 3×8+7 = 31 = 0x1F; '-1' for INTEGER8 is the two's complement
  // 0xFF; $NODEID+0x180 at node 5 is 0x185, stored little-endian as 85 01 00 00; 0x80000200 + node
  // 0x10 is 0x80000210; 1.5 as REAL32 has the bit pattern 0x3FC00000, which the hex text gives
  // directly.
  const Case cases[] = {
      {"0x0005", "0x1F", 1, {0x1F}},
      {"0x0005", "31", 1, {0x1F}},
      {"0x0005", "037", 1, {0x1F}},  // leading 0: octal
      {"0x0005", "0", 1, {0x00}},
      {"0x0005", "", 1, {0x00}},  // empty: zero, as many tools leave it
      {"0x0002", "-1", 1, {0xFF}},
      {"0x0002", "-128", 1, {0x80}},
      {"0x0002", "0xFF", 1, {0xFF}},  // hex is the bit pattern of a signed type
      {"0x0003", "-2", 1, {0xFE, 0xFF}},
      {"0x0004", "-0x10", 1, {0xF0, 0xFF, 0xFF, 0xFF}},
      {"0x0015", "-9223372036854775808", 1, {0, 0, 0, 0, 0, 0, 0, 0x80}},
      {"0x001B", "0xFFFFFFFFFFFFFFFF", 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"0x0016", "0x123456", 1, {0x56, 0x34, 0x12}},
      {"0x0001", "1", 1, {0x01}},
      {"0x0007", "$NODEID+0x180", 5, {0x85, 0x01, 0x00, 0x00}},
      {"0x0007", "0x180+$NODEID", 5, {0x85, 0x01, 0x00, 0x00}},
      {"0x0007", "$nodeid + 0x180", 0x7F, {0xFF, 0x01, 0x00, 0x00}},
      {"0x0007", " 0x80000200 +  $NodeID", 0x10, {0x10, 0x02, 0x00, 0x80}},
      {"0x0007", "$NODEID+384", 2, {0x82, 0x01, 0x00, 0x00}},
      {"0x0005", "$NODEID", 0x42, {0x42}},
      {"0x0008", "1.5", 1, {0x00, 0x00, 0xC0, 0x3F}},
      {"0x0008", "0x3FC00000", 1, {0x00, 0x00, 0xC0, 0x3F}},
      {"0x0011", "-2", 1, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"0x0009", "DIO 8/8", 1, {'D', 'I', 'O', ' ', '8', '/', '8'}},
      {"0x0009", "", 1, {}},
      {"0x000A", "0102A0ff", 1, {0x01, 0x02, 0xA0, 0xFF}},
      {"0x000A", "01 02 03", 1, {0x01, 0x02, 0x03}},
      {"0x000B", "A\xC3\xA9", 1, {'A', 0x00, 0xE9, 0x00}},  // UTF-8 text, stored UTF-16LE
      {"0x000F", "", 1, {}},
      {"0x000F", "CAFE", 1, {0xCA, 0xFE}},
  };
  for (const Case& c : cases) {
    const EdsResult r = parseDevice(oneVar(c.dataType, c.text), c.nodeId);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    EXPECT_EQ(valueOf(r, 0x2000, 0), c.expected) << c.dataType << " '" << c.text << "'";
    // The code is parsed from its hex text (std::stoi with base 16 accepts the 0x prefix) and
    // cast, so this relies on DataType's values equalling the EDS DataType codes.
    const auto type = static_cast<DataType>(std::stoi(std::string(c.dataType), nullptr, 16));
    EXPECT_EQ(r.device().dictionary.find(0x2000, 0)->type, type);
  }
}

TEST(EdsValues, OutOfRangeOrMalformedNamesTheValueLine) {
  struct Case {
    std::string_view dataType;
    std::string_view text;
    std::string_view reason;
  };
  // Worked examples: $NODEID+0xFF at node 1 is 0x100 = 256, one above UNSIGNED8. 0x1FF needs nine
  // bits, too many for INTEGER8 even as a bit pattern. '08' starts like octal, but 8 is no octal
  // digit. An expression takes at most one $NODEID and one constant joined by '+', so '-', a
  // second $NODEID or a third term is not a number. The 17 hex digits of 0x10000000000000000
  // exceed 64 bits and are reported as not a number rather than out of range.
  const Case cases[] = {
      {"0x0005", "256", "out of range for UNSIGNED8"},
      {"0x0005", "-1", "out of range for UNSIGNED8"},
      {"0x0005", "$NODEID+0xFF", "out of range for UNSIGNED8"},  // node 1 pushes it over
      {"0x0002", "128", "out of range for INTEGER8"},
      {"0x0002", "-129", "out of range for INTEGER8"},
      {"0x0002", "0x1FF", "out of range for INTEGER8"},
      {"0x0001", "2", "out of range for BOOLEAN"},
      {"0x0007", "0x100000000", "out of range for UNSIGNED32"},
      {"0x001B", "0x10000000000000000", "not a number"},
      {"0x0008", "1e39", "out of range for REAL32"},
      {"0x0005", "0x", "not a number"},
      {"0x0005", "08", "not a number"},
      {"0x0005", "12ab", "not a number"},
      {"0x0005", "- 1", "not a number"},
      {"0x0007", "$NODEID+$NODEID", "not a number"},
      {"0x0007", "$NODEID-1", "not a number"},
      {"0x0007", "0x180+$NODEID+1", "not a number"},
      {"0x0007", "$NODE+0x180", "not a number"},
      {"0x000A", "123", "odd number of hex digits"},
      {"0x000A", "0G", "not hex bytes"},
      {"0x000B", "\xC3", "not UTF-8"},
  };
  for (const Case& c : cases) {
    const EdsResult r = parseDevice(oneVar(c.dataType, c.text), 1);
    ASSERT_FALSE(r.ok()) << c.dataType << " '" << c.text << "'";
    EXPECT_EQ(r.error().kind, EdsErrorKind::BadValue) << c.text;
    EXPECT_EQ(r.error().line, 8u) << c.text;
    EXPECT_NE(r.error().message.find("line 8: [2000] DefaultValue"), std::string::npos) << r.error().message;
    EXPECT_NE(r.error().message.find(c.reason), std::string::npos) << r.error().message;
  }
}

// The same object, written the ways different tools write it.
TEST(EdsSyntax, CaseSpacingLineEndsAndCommentsAreTolerated) {
  // clang-format off
  const std::string variants[] = {
      lines({"[OptionalObjects]", "SupportedObjects=1", "1=0x2000", "[2000]", "ObjectType=0x7", "DataType=0x0006",
             "AccessType=rw", "DefaultValue=0x1234", "PDOMapping=1"}),
      "\xEF\xBB\xBF[optionalobjects]\r\nsupportedobjects = 1\r\n1 = 0x2000\r\n[ 2000 ]\r\nobjecttype = 7\r\n"
      "DATATYPE = 6\r\naccesstype = RW\r\n\tdefaultvalue\t=\t4660\r\npdomapping = 1",
      lines({"; written by hand", "[OptionalObjects] ; the list", "SupportedObjects=0x1", "1=0x2000", "",
             "[2000]", "  ; a comment inside", "DataType=0x0006", "AccessType=rww", "DefaultValue=011064",
             "PDOMapping=1", "UnknownKey=whatever", "ObjFlags=0"}),
      lines({"Orphan=before any section", "[Tools]", "Editor=x", "[Comments]", "Lines=0", "[Comments]",
             "[OptionalObjects]", "SupportedObjects=2", "1=0x2000", "2=0x2000", "[2000]", "DataType=0x0006",
             "AccessType=rwr", "DefaultValue=0x1234", "PDOMapping=1", "[ManufacturerObjects]", "SupportedObjects=0",
             "[3000]", "DataType=0x0099"}),  // listed nowhere: not read
  };
  // clang-format on
  for (const std::string& text : variants) {
    // All four variants must give the same entry: 4660 and octal 011064 (1×4096+1×512+6×8+4) both
    // equal 0x1234, and rw, rww and rwr all read as ReadWrite.
    const EdsResult r = parseDevice(text, 1);
    ASSERT_TRUE(r.ok()) << text << "\n" << r.error().message;
    // In the fourth variant, a key before any section, a repeated [Comments] header and 0x2000
    // listed twice are all accepted, the last still giving one entry.
    const ObjectEntry* e = r.device().dictionary.find(0x2000, 0);
    ASSERT_NE(e, nullptr) << text;
    EXPECT_EQ(e->type, DataType::Unsigned16);
    EXPECT_EQ(e->access, Access::ReadWrite);
    EXPECT_TRUE(e->pdoMappable);
    EXPECT_EQ(e->value, (Bytes{0x34, 0x12})) << text;
    // Size 5 shows that the unlisted [3000], with its unknown DataType, added nothing.
    EXPECT_EQ(r.device().dictionary.size(), 1 + kMandatoryEntries) << "only listed objects are read";
  }
}

// Sections of many keys (object lists, value tables, comments) are searched through a table rather than entry by
// entry: letter case and repeated keys mean the same there.
TEST(EdsSyntax, LongSectionsReadLikeShortOnes) {
  // Forty objects, 0x2001..0x2028, each an UNSIGNED8 whose value is its number n.
  constexpr int kObjects = 40;
  // The list's count comes last and in capitals; `extra` goes at its end, on line kObjects + 3.
  const auto text = [](std::string_view extra) {
    std::string list = "[OptionalObjects]\n";
    std::string objects;
    for (int n = 1; n <= kObjects; ++n) {
      char index[8];
      // Four upper-case hex digits, e.g. n = 1 gives 2001, used both in the list and as the
      // section name.
      std::snprintf(index, sizeof index, "%04X", 0x2000 + n);
      list += std::to_string(n) + "=0x" + index + "\n";
      objects += "[" + std::string(index) + "]\nDataType=0x0005\nAccessType=ro\nDefaultValue=" + std::to_string(n);
      objects += "\n";
    }
    std::string comments = "[Comments]\n";
    // n % 10 makes each of Line0..Line9 appear four times.
    for (int n = 1; n <= kObjects; ++n) comments += "Line" + std::to_string(n % 10) + "=x\n";  // unread: harmless
    return list + "SUPPORTEDOBJECTS = " + std::to_string(kObjects) + "\n" + std::string(extra) + objects + comments;
  };

  // The count may follow the entries and be written in capitals, and all forty values still come
  // out.
  const EdsResult r = parseDevice(text(""), 1);
  ASSERT_TRUE(r.ok()) << r.error().message;
  for (int n = 1; n <= kObjects; ++n)
    EXPECT_EQ(valueOf(r, static_cast<std::uint16_t>(0x2000 + n), 0), Bytes{static_cast<std::uint8_t>(n)}) << n;

  const EdsResult repeated = parseDevice(text("7=0x3000\n"), 1);
  ASSERT_FALSE(repeated.ok());
  EXPECT_EQ(repeated.error().kind, EdsErrorKind::Duplicate);
  EXPECT_EQ(repeated.error().line, std::size_t{kObjects} + 3);
  EXPECT_NE(repeated.error().message.find("[OptionalObjects] 7 given again (first at line 8)"), std::string::npos)
      << repeated.error().message;
}

// Access names match in any letter case; rwr and rww are read as plain ReadWrite.
TEST(EdsSyntax, AccessTypesAndObjectKinds) {
  // clang-format off
  const std::pair<std::string_view, Access> accesses[] = {
      {"ro", Access::ReadOnly}, {"WO", Access::WriteOnly}, {"rw", Access::ReadWrite},
      {"RWR", Access::ReadWrite}, {"rww", Access::ReadWrite}, {"Const", Access::Const}};
  // clang-format on
  for (const auto& [text, access] : accesses) {
    const EdsResult r = parseDevice(lines({"[OptionalObjects]", "SupportedObjects=1", "1=0x2000", "[2000]",
                                           "DataType=0x0005", "AccessType=" + std::string(text)}),
                                    1);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(r.device().dictionary.find(0x2000, 0)->access, access) << text;
  }

  // A DOMAIN object needs no DataType and no value; a DEFTYPE is read like a VAR.
  const EdsResult r = parseDevice(
      lines({"[OptionalObjects]", "SupportedObjects=2", "1=0x1F50", "2=0x0007", "[1F50]", "ObjectType=0x2",
             "AccessType=wo", "[0007]", "ObjectType=0x5", "DataType=0x0007", "AccessType=ro", "DefaultValue=32"}),
      1);
  // ObjectType 0x2 (DOMAIN) at 0x1F50 is accepted without a DataType and gets an empty value;
  // 0x0007 with ObjectType 0x5 is stored as 32 in four little-endian bytes.
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.device().dictionary.find(0x1F50, 0)->type, DataType::Domain);
  EXPECT_TRUE(r.device().dictionary.find(0x1F50, 0)->value.empty());
  EXPECT_EQ(valueOf(r, 0x0007, 0), (Bytes{32, 0, 0, 0}));
}

TEST(EdsSyntax, DcfParameterValueWinsOverDefaultValue) {
  // clang-format off
  const EdsResult r = parseDevice(lines({"[DeviceComissioning]", "NodeID=0x10", "Baudrate=250", "[OptionalObjects]",
                                      "SupportedObjects=2", "1=0x1017", "2=0x1800", "[1017]", "DataType=0x0006",
                                      "AccessType=rw", "ParameterValue=500", "DefaultValue=0", "[1800]",
                                      "ObjectType=0x9", "SubNumber=2", "[1800sub0]", "DataType=0x0005",
                                      "AccessType=ro", "DefaultValue=1", "[1800sub1]", "DataType=0x0007",
                                      "AccessType=rw", "DefaultValue=$NODEID+0x180",
                                      "ParameterValue=0x181+$NODEID", "Denotation=renamed"}),
                               0x10);
  // clang-format on
  ASSERT_TRUE(r.ok()) << r.error().message;
  // ParameterValue=500 wins even though it comes before DefaultValue=0; 500 = 0x01F4 is stored as
  // F4 01.
  EXPECT_EQ(valueOf(r, 0x1017, 0), (Bytes{0xF4, 0x01}));
  // The sub-object's ParameterValue 0x181+$NODEID at node 0x10 gives 0x191, and the Denotation key
  // is accepted.
  EXPECT_EQ(valueOf(r, 0x1800, 1), (Bytes{0x91, 0x01, 0x00, 0x00}));
}

TEST(EdsSyntax, CompactSubObjTakesValuesAndNamesFromItsTables) {
  const EdsResult r =
      parseDevice(lines({"[OptionalObjects]", "SupportedObjects=1", "1=0x1003", "[1003]",
                         "ParameterName=Pre-defined error field", "ObjectType=0x8", "DataType=0x0007", "AccessType=ro",
                         "DefaultValue=0x1000", "PDOMapping=0", "CompactSubObj=4", "[1003Value]", "NrOfEntries=2",
                         "1=0x8130", "3=$NODEID+0x80", "[1003Name]", "NrOfEntries=1", "2=Second error"}),
                  3);
  ASSERT_TRUE(r.ok()) << r.error().message;
  const ObjectDictionary& od = r.device().dictionary;
  // CompactSubObj=4 creates sub-indices 0..4, five entries on top of the mandatory four.
  EXPECT_EQ(od.size(), 5 + kMandatoryEntries);
  const ObjectEntry* count = od.find(0x1003, 0);
  ASSERT_NE(count, nullptr);
  // Sub-index 0 is generated as an UNSIGNED8 holding the count, even though the object's DataType
  // is 0x0007.
  EXPECT_EQ(count->type, DataType::Unsigned8);
  EXPECT_EQ(count->access, Access::ReadOnly);
  EXPECT_EQ(count->value, Bytes{4});
  // [1003Value] sets sub 1 to 0x8130 (30 81 00 00) and sub 3 to $NODEID+0x80 = 0x83 at node 3;
  // subs 2 and 4 fall back to DefaultValue 0x1000.
  EXPECT_EQ(valueOf(r, 0x1003, 1), (Bytes{0x30, 0x81, 0, 0}));
  EXPECT_EQ(valueOf(r, 0x1003, 2), (Bytes{0x00, 0x10, 0, 0}));  // no table value: the object's default
  EXPECT_EQ(valueOf(r, 0x1003, 3), (Bytes{0x83, 0x00, 0, 0}));
  EXPECT_EQ(valueOf(r, 0x1003, 4), (Bytes{0x00, 0x10, 0, 0}));
  EXPECT_EQ(od.find(0x1003, 4)->type, DataType::Unsigned32);
  EXPECT_EQ(od.find(0x1003, 5), nullptr);
  // [1003Name] names sub 2 only (key 0x100302); sub 1 gets no name entry rather than an empty one.
  EXPECT_EQ(r.device().objectNames.at(0x1003), "Pre-defined error field");
  EXPECT_EQ(r.device().subNames.at(0x100302), "Second error");
  EXPECT_EQ(r.device().subNames.count(0x100301), 0u);
}

TEST(EdsErrors, EachNamesTheLineAndWhatIsWrong) {
  struct Case {
    std::string name;
    std::string text;
    EdsErrorKind kind;
    std::size_t line;
    std::string_view says;
  };
  const std::string list = lines({"[OptionalObjects]", "SupportedObjects=1", "1=0x2000"});  // lines 1-3
  // clang-format off
  const Case cases[] = {
      {"unknown DataType", list + lines({"[2000]", "DataType=0x0099", "AccessType=rw"}), EdsErrorKind::BadEntry, 5,
       "unknown DataType '0x0099'"},
      {"unknown AccessType", list + lines({"[2000]", "DataType=0x0005", "AccessType=rx"}), EdsErrorKind::BadEntry,
       6, "unknown AccessType 'rx'"},
      {"unknown ObjectType", list + lines({"[2000]", "ObjectType=0x3", "DataType=0x0005"}), EdsErrorKind::BadEntry,
       5, "unknown ObjectType"},
      {"no DataType", list + lines({"[2000]", "AccessType=rw"}), EdsErrorKind::BadEntry, 4, "[2000] has no DataType"},
      {"no AccessType", list + lines({"[2000]", "DataType=0x0005"}), EdsErrorKind::BadEntry, 4, "has no AccessType"},
      {"PDOMapping not 0/1", list + lines({"[2000]", "DataType=5", "AccessType=ro", "PDOMapping=2"}),
       EdsErrorKind::BadValue, 7, "PDOMapping: 2 is above 1"},
      {"listed, no section", list + lines({"[2001]", "DataType=5", "AccessType=ro"}), EdsErrorKind::MissingSection,
       3, "object 0x2000 is listed but has no section [2000]"},
      {"section twice", list + lines({"[2000]", "DataType=5", "AccessType=ro", "[2000]", "DataType=6"}),
       EdsErrorKind::Duplicate, 7, "section [2000] given again (first at line 4)"},
      {"sub section twice, other spelling",
       list + lines({"[2000]", "ObjectType=8", "[2000sub1]", "DataType=5", "AccessType=ro", "[2000SUB01]"}),
       EdsErrorKind::Duplicate, 9, "section [2000sub1] given again"},
      {"key twice", list + lines({"[2000]", "DataType=5", "AccessType=ro", "DefaultValue=1", "defaultvalue=2"}),
       EdsErrorKind::Duplicate, 8, "[2000] DefaultValue given again (first at line 7)"},
      {"sub-index above 254", list + lines({"[2000]", "ObjectType=8", "[2000sub0]", "[2000subFF]"}),
       EdsErrorKind::BadEntry, 7, "[2000subFF]: sub-index must be hex 0..FE"},
      {"sub-index not hex", list + lines({"[2000]", "[2000subX]"}), EdsErrorKind::BadEntry, 5, "sub-index"},
      {"fewer subs than SubNumber",
       list + lines({"[2000]", "ObjectType=0x9", "SubNumber=3", "[2000sub0]", "DataType=5", "AccessType=ro",
                     "[2000sub2]", "DataType=5", "AccessType=ro"}),
       EdsErrorKind::MissingSection, 6, "SubNumber=3 but only 2 [2000subN] sections"},
      {"ARRAY without subs", list + lines({"[2000]", "ObjectType=0x8"}), EdsErrorKind::MissingSection, 4,
       "has no sub-object sections"},
      {"bad value in a sub", list + lines({"[2000]", "ObjectType=0x8", "[2000sub0]", "DataType=5", "AccessType=ro",
                                           "DefaultValue=0x100"}),
       EdsErrorKind::BadValue, 9, "[2000sub0] DefaultValue: '0x100' is out of range for UNSIGNED8"},
      {"CompactSubObj above 254", list + lines({"[2000]", "ObjectType=8", "DataType=5", "AccessType=ro",
                                                "CompactSubObj=255"}),
       EdsErrorKind::BadValue, 8, "CompactSubObj: 255 is above 254"},
      {"compact value beyond n", list + lines({"[2000]", "ObjectType=8", "DataType=5", "AccessType=ro",
                                               "CompactSubObj=2", "[2000Value]", "NrOfEntries=1", "3=7"}),
       EdsErrorKind::BadEntry, 11, "'3' is not a sub-index 1..2"},
      {"compact value out of range", list + lines({"[2000]", "ObjectType=8", "DataType=5", "AccessType=ro",
                                                   "CompactSubObj=2", "[2000Value]", "2=300"}),
       EdsErrorKind::BadValue, 10, "[2000Value] 2: '300' is out of range"},
      {"SupportedObjects promises more", lines({"[MandatoryObjects]", "SupportedObjects=2", "1=0x1000"}),
       EdsErrorKind::BadEntry, 2, "SupportedObjects=2 but entry 2 is missing"},
      {"list without count", lines({"[OptionalObjects]", "1=0x1000"}), EdsErrorKind::BadEntry, 1,
       "has no SupportedObjects"},
      {"listed index not a number", lines({"[OptionalObjects]", "SupportedObjects=1", "1=0x1000x"}),
       EdsErrorKind::BadValue, 3, "is not a number"},
      {"list twice", lines({"[OptionalObjects]", "SupportedObjects=0", "[OptionalObjects]"}),
       EdsErrorKind::Duplicate, 3, "section [OptionalObjects] given again"},
      {"bad VendorNumber", lines({"[DeviceInfo]", "VendorName=X", "VendorNumber=0xZZ"}), EdsErrorKind::BadValue, 3,
       "[DeviceInfo] VendorNumber: '0xZZ' is not a number"},
      {"unterminated header", lines({"[FileInfo]", "[DeviceInfo"}), EdsErrorKind::Syntax, 2, "without ']'"},
      {"text after header", lines({"[FileInfo] x"}), EdsErrorKind::Syntax, 1, "after section header"},
      {"line without '='", lines({"[FileInfo]", "FileName=a.eds", "garbage"}), EdsErrorKind::Syntax, 3,
       "expected key=value"},
      {"empty key", lines({"[FileInfo]", " = 5"}), EdsErrorKind::Syntax, 2, "empty key"},
      {"empty section name", lines({"[FileInfo]", "[ ]"}), EdsErrorKind::Syntax, 2, "empty section name"},
      {"line too long", lines({"[FileInfo]", "Description=" + std::string(kEdsMaxLineLength, 'x')}),
       EdsErrorKind::TooLarge, 2, "longer than 4096"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Sub-section names are matched by hex value in any case, so [2000SUB01] repeats [2000sub1];
    // sub-indices run 0..FE, so [2000subFF] is refused.
    const EdsResult r = parseDevice(c.text, 1);
    ASSERT_FALSE(r.ok()) << c.name;
    // The last case's line is kEdsMaxLineLength characters of value plus 'Description=', so it is
    // over the limit by the key's length.
    EXPECT_EQ(r.error().kind, c.kind) << c.name << ": " << r.error().message;
    EXPECT_EQ(r.error().line, c.line) << c.name << ": " << r.error().message;
    // Every message begins with 'line N: ', with the same N as error().line.
    EXPECT_TRUE(r.error().message.starts_with("line " + std::to_string(c.line) + ": ")) << r.error().message;
    EXPECT_NE(r.error().message.find(c.says), std::string::npos) << c.name << ": " << r.error().message;
  }
}

// What makes a text an EDS at all: [DeviceInfo], [MandatoryObjects] naming the device type, error register and
// identity (with its vendor ID), and a list for every object the file describes.
TEST(EdsRequired, TextsThatAreNoEdsAreRefusedWithTheReason) {
  struct Case {
    std::string name;
    std::string text;
    std::size_t line;  // 0: the file as a whole
    std::string_view says;
  };
  const std::string head = lines({"[FileInfo]", "FileName=x.eds", "EDSVersion=4.0"});  // lines 1-3
  const std::string device = head + std::string(kDeviceInfo);                          // lines 1-6
  const std::string mandatory = std::string(kMandatoryList) + std::string(kMandatoryObjects);
  const Case cases[] = {
      {"empty", "", 0, "no sections at all: not an EDS file"},
      {"comments only", lines({"; an EDS", ";", "  ; indented"}), 0, "no sections at all"},
      {"only [FileInfo]", head, 0, "no [DeviceInfo] section"},
      {"no [DeviceInfo]", head + mandatory, 0, "no [DeviceInfo] section"},
      {"no [MandatoryObjects]",
       device + lines({"[OptionalObjects]", "SupportedObjects=3", "1=0x1000", "2=0x1001", "3=0x1018"}) +
           std::string(kMandatoryObjects),
       0, "no [MandatoryObjects] section"},
      {"identity not listed",
       device + lines({"[MandatoryObjects]", "SupportedObjects=2", "1=0x1000", "2=0x1001"}) +
           std::string(kMandatoryObjects),
       7, "[MandatoryObjects] does not list object 0x1018 (identity)"},
      {"nothing listed", device + lines({"[MandatoryObjects]", "SupportedObjects=0"}), 7,
       "[MandatoryObjects] does not list object 0x1000 (device type)"},
      {"listed, its section missing",
       device + std::string(kMandatoryList) + lines({"[1000]", "DataType=0x0007", "AccessType=ro"}), 10,
       "object 0x1001 is listed but has no section [1001]"},
      {"identity without vendor ID",
       device + std::string(kMandatoryList) +
           lines({"[1000]", "DataType=7", "AccessType=ro", "[1001]", "DataType=5", "AccessType=ro", "[1018]",
                  "ObjectType=0x9", "SubNumber=1", "[1018sub0]", "DataType=5", "AccessType=ro", "DefaultValue=0"}),
       18, "object 0x1018 (identity) has no sub-index 1 (vendor ID)"},
      {"identity as a VAR",
       device + std::string(kMandatoryList) +
           lines({"[1000]", "DataType=7", "AccessType=ro", "[1001]", "DataType=5", "AccessType=ro", "[1018]",
                  "DataType=7", "AccessType=ro"}),
       18, "object 0x1018 (identity) has no sub-index 1"},
      {"PDO parameters without [OptionalObjects]",
       device + mandatory + lines({"[1800]", "ObjectType=0x9", "SubNumber=1", "[1800sub0]", "DataType=5"}), 30,
       "[1800] describes an object, but there is no [OptionalObjects] section to list it"},
      {"manufacturer object without [ManufacturerObjects]",
       device + mandatory + lines({"[OptionalObjects]", "SupportedObjects=0", "[2000]", "DataType=5"}), 32,
       "[2000] describes an object, but there is no [ManufacturerObjects] section to list it"},
  };
  for (const Case& c : cases) {
    // parseEds is called directly, not parseDevice, so nothing is added to the texts.
    const EdsResult r = parseEds(c.text, 1);
    EXPECT_FALSE(r.ok()) << c.name;
    // A wrongly accepted text is reported and skipped before its error is inspected.
    if (r.ok()) continue;
    EXPECT_EQ(r.error().kind, EdsErrorKind::MissingSection) << c.name << ": " << r.error().message;
    EXPECT_EQ(r.error().line, c.line) << c.name << ": " << r.error().message;
    const std::string prefix = c.line == 0 ? "" : "line " + std::to_string(c.line) + ": ";
    // starts_with requires the expected text to open the message, not merely appear inside it.
    EXPECT_TRUE(r.error().message.starts_with(prefix + std::string(c.says))) << c.name << ": " << r.error().message;
  }
}

// No stricter than that: what older or other tools write in the places around it is read.
TEST(EdsRequired, WhatEveryDeviceHasIsEnough) {
  const std::string device = std::string(kDeviceInfo);
  const std::string mandatory = std::string(kMandatoryList) + std::string(kMandatoryObjects);
  // clang-format off
  const std::pair<std::string, std::string> texts[] = {
      {"device info and the mandatory objects", device + mandatory},
      {"identity listed as optional, as before it was mandatory",
       device + lines({"[MandatoryObjects]", "SupportedObjects=2", "1=0x1000", "2=0x1001", "[OptionalObjects]",
                       "SupportedObjects=1", "1=0x1018"}) +
           std::string(kMandatoryObjects)},
      {"empty optional and manufacturer lists",
       device + mandatory + lines({"[OptionalObjects]", "SupportedObjects=0", "[ManufacturerObjects]",
                                   "SupportedObjects=0"})},
      {"a section its list does not name",
       device + mandatory + lines({"[OptionalObjects]", "SupportedObjects=0", "[1800]", "DataType=0x0099"})},
      {"a DCF", lines({"[DeviceComissioning]", "NodeID=5", "Baudrate=125"}) + device + mandatory},
  };
  // clang-format on
  for (const auto& [name, text] : texts) {
    // Each text must yield exactly the four mandatory entries: the identity may be listed as
    // optional, empty lists are fine, an unlisted section is not read even with an unknown
    // DataType, and DCF commissioning data is tolerated.
    const EdsResult r = parseEds(text, 5);
    ASSERT_TRUE(r.ok()) << name << ": " << r.error().message;
    EXPECT_EQ(r.device().dictionary.size(), kMandatoryEntries) << name;
    // The vendor ID 0x4F2 comes from the [1018sub1] of kMandatoryObjects.
    EXPECT_EQ(r.device().dictionary.getUnsigned(0x1018, 1), 0x4F2u) << name;
  }
}

TEST(EdsErrors, TextAboveTheSizeCapIsRefusedWhole) {
  std::string text = lines({"[Comments]"});
  // '[Comments]\n' plus kEdsMaxFileBytes semicolons is 11 bytes over the cap.
  text.append(kEdsMaxFileBytes, ';');
  const EdsResult r = parseEds(text, 1);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, EdsErrorKind::TooLarge);
  EXPECT_EQ(r.error().line, 0u);
}

}  // namespace
}  // namespace ostrel::canopen
