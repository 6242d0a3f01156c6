#include "platform/afx/Accessibility.h"

namespace ostrel::afx {
namespace {

std::string collapseBlanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

enum class Side { Left, Above };

// The nearest control on that side that shares the control's rows (left) or columns (above);
// of two equally near, the first in template order.
const ControlTemplate* nearest(const DialogTemplate& dialogTemplate, const ControlTemplate& control, Side side) {
  const Rect rect = hitRect(control);
  const ControlTemplate* found = nullptr;
  int foundEdge = 0;
  for (const ControlTemplate& other : dialogTemplate.controls) {
    if (&other == &control) continue;
    const Rect otherRect = hitRect(other);
    const bool beside = side == Side::Left ? otherRect.right() <= rect.x && otherRect.sharesRowsWith(rect)
                                           : otherRect.bottom() <= rect.y && otherRect.sharesColumnsWith(rect);
    const int edge = side == Side::Left ? otherRect.right() : otherRect.bottom();
    if (beside && (!found || edge > foundEdge)) {
      found = &other;
      foundEdge = edge;
    }
  }
  return found;
}

bool isLabel(const ControlTemplate* control) { return control && control->kind == ControlKind::Static; }

}  // namespace

std::string accessibleName(const DialogTemplate& dialogTemplate, const ControlTemplate& control) {
  if (control.kind == ControlKind::Static || control.kind == ControlKind::Button) return collapseBlanks(control.text);
  for (const Side side : {Side::Left, Side::Above}) {
    const ControlTemplate* neighbour = nearest(dialogTemplate, control, side);
    if (isLabel(neighbour)) return collapseBlanks(neighbour->text);
  }
  return {};
}

}  // namespace ostrel::afx
