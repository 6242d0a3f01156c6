#pragma once
// Program icons drawn from their IconDesign (Icons.h) at the sizes desktops ask for.

#include <QIcon>
#include <QImage>

#include "platform/afx/Icons.h"

namespace ostrel::afx::qt {

inline constexpr int kIconSizes[] = {16, 32, 48};

QImage paintIcon(const IconDesign& design, int size);
// The icon at 16, 32 and 48 pixels; a null icon for a handle without a design.
QIcon iconFor(HICON icon);

}  // namespace ostrel::afx::qt
