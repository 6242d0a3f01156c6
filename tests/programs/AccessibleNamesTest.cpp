// Every control of the six dialogs has an accessible name: its caption, the label beside it, its
// row's caption with its number, or the name its template gives a field no label names.
#include <gtest/gtest.h>

#include <string>

#include "dictstore/DictStoreDlg.h"
#include "procdata/ProcDataDlg.h"
#include "tests/programs/ProgramTable.h"

namespace ostrel::console::tests {
namespace {

class AccessibleNames : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(AccessibleNames, EveryControlHasOne) {
  ProgramFixture fixture(GetParam());
  fixture.open();
  for (const auto& control : fixture.driver.window().controls())
    EXPECT_FALSE(control->accessibleName().empty()) << "control " << control->id() << " \"" << control->text() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Programs, AccessibleNames, ::testing::ValuesIn(programs()), programName);

TEST(AccessibleNamesOfFields, AreTheLabelsBesideThem) {
  const struct {
    const char* program;
    int id;
    const char* name;
  } cases[] = {
      {"DictStore", dictstore::kSubIndexEdit, "SubIndex(hex) 00 ~ FF"},  // its label reaches into it
      {"DictStore", dictstore::kLengthBox, "Len"},                       // not the two-line text ending level with it
      {"DictStore", dictstore::kDataEdit1 + 1, "Data 2"},
      {"ProcData", procdata::kCobIdEdit, "Cob ID (hex)"},
      {"ProcData", procdata::kDataEdit1 + 7, "Data 8"},  // no label: the template's name
  };
  for (const auto& c : cases) {
    ProgramFixture fixture(program(c.program));
    fixture.open();
    EXPECT_EQ(fixture.driver.control(c.id).accessibleName(), c.name) << c.program << " " << c.id;
  }
}

}  // namespace
}  // namespace ostrel::console::tests
