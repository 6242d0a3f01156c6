// What Ostrel_NodeAddWithEds makes of a file: its result code, and the reason it gives as a warning (the C
// operations return only the code).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "canopen/Eds.h"
#include "canopen/tests/ScratchFolder.h"
#include "log/testing/CapturedMessages.h"
#include "platform/ostrel/EdsSetup.h"

namespace ostrel::library {
namespace {

using EdsSetupFiles = test::ScratchFolder;

TEST_F(EdsSetupFiles, ARefusedFileGivesItsCodeAndTheReason) {
  struct Case {
    std::string name;
    std::filesystem::path path;
    ResultCode code;
    std::string_view says;
  };
  // Each case is a file that readEdsSetup must refuse, the code it returns and a phrase that its
  // single warning must contain. The directory case passes the scratch folder itself. The binary
  // case gives the string an explicit length of 13, so that its embedded zero bytes are kept.
  const Case cases[] = {
      {"missing", dir / "absent.eds", ResultCode::EdsMissing, "cannot read"},
      {"a directory", dir, ResultCode::EdsMissing, "not a regular file"},
      {"empty", write("empty.eds", ""), ResultCode::EdsInvalid, "no sections at all: not an EDS file"},
      {"binary",
       write("program.eds", std::string("\x7f"
                                        "ELF\x02\x01\x01\0\0\0\n\xff\xfe",
                                        13)),
       ResultCode::EdsInvalid, "line 1: expected key=value"},
      {"only [FileInfo]", write("info.eds", "[FileInfo]\r\nFileName=info.eds\r\n"), ResultCode::EdsInvalid,
       "no [DeviceInfo] section"},
      {"larger than the cap", write("huge.eds", std::string(canopen::kEdsMaxFileBytes + 1, ';')),
       ResultCode::EdsInvalid, "is larger than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    NodeSetup setup;
    // Made inside the loop, so each case sees only the messages its own read produced.
    const ostrel::test::CapturedMessages messages;
    const ResultCode code = readEdsSetup(c.path, 5, setup);
    EXPECT_EQ(code, c.code) << c.name;
    const auto said = messages.all();
    ASSERT_EQ(said.size(), 1u) << c.name;  // the reason, once
    EXPECT_EQ(said[0].type, QtWarningMsg) << c.name;
    // The category names the EDS reader, not the library, even though the text carries the library
    // operation's prefix.
    EXPECT_EQ(said[0].category, "ostrel.canopen") << c.name;  // the EDS reader found it
    const std::string& warning = said[0].text;
    // The warning must name the operation, the exact path that was passed and the case's phrase.
    EXPECT_TRUE(warning.starts_with("Ostrel_NodeAddWithEds: ")) << c.name << ": " << warning;
    EXPECT_NE(warning.find(c.path.string()), std::string::npos) << c.name << ": " << warning;
    EXPECT_NE(warning.find(c.says), std::string::npos) << c.name << ": " << warning;
    // A refused file must leave setup without any PDO.
    EXPECT_TRUE(setup.pdos.empty()) << c.name;
  }
}

TEST_F(EdsSetupFiles, AGoodFileIsReadWithoutAWord) {
  NodeSetup setup;
  const ostrel::test::CapturedMessages messages;
  EXPECT_EQ(readEdsSetup(OSTREL_EDS_DIR "/ostrel_dio3232.eds", 5, setup), ResultCode::Ok);
  // A file that is read without trouble logs nothing at all, not even at a lower level.
  EXPECT_TRUE(messages.all().empty());
  EXPECT_EQ(setup.pdos.size(), 4u);  // RPDO 1, 2 and TPDO 1, 2: the others have COB-ID bit 31 set
  // 0x85 is 0x80 plus the node 5 passed in, the CiA 301 form of an EMCY COB-ID.
  EXPECT_EQ(setup.emcyCobId, 0x85);
}

}  // namespace
}  // namespace ostrel::library
