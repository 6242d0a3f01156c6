#pragma once
// Installs an accessibility factory of ours once per process, whichever control or dialog is
// made first: Qt asks every installed factory for every object, so a second copy would be asked
// twice.

#include <QAccessible>

namespace ostrel::afx::qt {

template <QAccessible::InterfaceFactory Factory>
void installAccessibleFactoryOnce() {
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
}

}  // namespace ostrel::afx::qt
