#pragma once
// Program icons drawn from their IconDesign (Icons.h) at the sizes desktops ask for.

#include <QIcon>
#include <QImage>

#include "platform/afx/Icons.h"

namespace ostrel::afx::qt {

// The sizes an icon offers (and is installed at); it is drawn at any other size asked for too.
inline constexpr int kIconSizes[] = {16, 32, 48};

QImage paintIcon(const IconDesign& design, int size);
// The icon, offered at 16, 32 and 48 pixels and drawn afresh at the size and pixel ratio each
// use asks for; a null icon for a handle without a design.
QIcon iconFor(HICON icon);

}  // namespace ostrel::afx::qt
