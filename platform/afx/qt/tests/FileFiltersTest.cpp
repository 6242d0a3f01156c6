// The program's file filters become Qt name filters that filter by the program's patterns.
#include <gtest/gtest.h>

#include "platform/afx/qt/FileFilters.h"

namespace ostrel::afx::qt {
namespace {

TEST(FileFilters, PatternsReplaceTheDescriptionsParenthesis) {
  const QStringList filters =
      nameFilters(parseFileFilter("EDS File (*.eds)|*.eds|Device files|*.eds;*.dcf|All Files (*.*)|*.*||"));
  EXPECT_EQ(filters, (QStringList{"EDS File (*.eds)", "Device files (*.eds *.dcf)", "All Files (*)"}));
}

}  // namespace
}  // namespace ostrel::afx::qt
