#pragma once
// The sample dialog, opened on a fresh driver at virtual time 0.

#include <gtest/gtest.h>

#include "platform/afx/testing/Driver.h"
#include "platform/afx/tests/SampleDialog.h"

namespace ostrel::afx::tests {

struct SampleFixture : ::testing::Test {
  void SetUp() override { driver.open(dialog); }

  testing::Driver driver;
  SampleDlg dialog;
};

// The middle of a control, where a user clicks it.
inline Point centreOf(const Control& control) {
  const Rect rect = control.hitRect();
  return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

}  // namespace ostrel::afx::tests
