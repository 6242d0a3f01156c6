#include "platform/afx/Accessibility.h"

#include <algorithm>
#include <vector>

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

// A label above a field may reach this far into it: two-line captions are laid out tight.
constexpr int kLabelOverlap = 2;

// Left: ends at or before the control's left edge, its middle in the control's rows. Above: ends
// at or before its top (give or take kLabelOverlap), in its columns. Over: starts above its top,
// in its columns, and may reach into it.
enum class Side { Left, Above, Over };

bool lies(const Rect& other, const Rect& rect, Side side) {
  switch (side) {
    case Side::Left: {
      // Beside it: the label's middle within the field's rows, not a taller text's last line.
      const int middleTwice = 2 * other.y + other.height;
      return other.right() <= rect.x && middleTwice >= 2 * rect.y && middleTwice <= 2 * rect.bottom();
    }
    case Side::Above: return other.bottom() <= rect.y + kLabelOverlap && other.sharesColumnsWith(rect);
    case Side::Over: return other.y < rect.y && other.sharesColumnsWith(rect);
  }
  return false;
}

// The nearest control on that side (by right edge on the left, by bottom edge otherwise); of two
// equally near, the first in template order.
const ControlTemplate* nearest(const DialogTemplate& dialogTemplate, const ControlTemplate& control, Side side) {
  const Rect rect = hitRect(control);
  const ControlTemplate* found = nullptr;
  int foundEdge = 0;
  for (const ControlTemplate& other : dialogTemplate.controls) {
    if (&other == &control) continue;
    const Rect otherRect = hitRect(other);
    const int edge = side == Side::Left ? otherRect.right() : otherRect.bottom();
    if (lies(otherRect, rect, side) && (!found || edge > foundEdge)) {
      found = &other;
      foundEdge = edge;
    }
  }
  return found;
}

bool isLabel(const ControlTemplate* control) { return control && control->kind == ControlKind::Static; }

// The static text beside the field on its left, else above it; null without one.
const ControlTemplate* ownLabel(const DialogTemplate& dialogTemplate, const ControlTemplate& field) {
  for (const Side side : {Side::Left, Side::Above}) {
    const ControlTemplate* neighbour = nearest(dialogTemplate, field, side);
    if (isLabel(neighbour)) return neighbour;
  }
  return nullptr;
}

// Whether some control other than the two lies in the row between them.
bool somethingBetween(const DialogTemplate& dialogTemplate, const ControlTemplate& left, const ControlTemplate& right) {
  const Rect leftRect = hitRect(left);
  const Rect rightRect = hitRect(right);
  return std::any_of(dialogTemplate.controls.begin(), dialogTemplate.controls.end(), [&](const ControlTemplate& other) {
    const Rect rect = hitRect(other);
    return &other != &left && &other != &right && rect.sharesRowsWith(leftRect) && rect.x < rightRect.x &&
           rect.right() > leftRect.right();
  });
}

// The run the field belongs to, left to right: fields of its kind, top and size, each beside
// the next with no control between them.
std::vector<const ControlTemplate*> runOf(const DialogTemplate& dialogTemplate, const ControlTemplate& field) {
  const Rect rect = hitRect(field);
  std::vector<const ControlTemplate*> row;
  for (const ControlTemplate& other : dialogTemplate.controls) {
    const Rect otherRect = hitRect(other);
    if (other.kind == field.kind && otherRect.y == rect.y && otherRect.width == rect.width &&
        otherRect.height == rect.height)
      row.push_back(&other);
  }
  std::stable_sort(row.begin(), row.end(),
                   [](const ControlTemplate* a, const ControlTemplate* b) { return a->rect.x < b->rect.x; });
  const auto adjacent = [&](const ControlTemplate* left, const ControlTemplate* right) {
    return left->rect.right() <= right->rect.x && !somethingBetween(dialogTemplate, *left, *right);
  };
  auto first = std::find(row.begin(), row.end(), &field);
  auto last = first + 1;
  while (first != row.begin() && adjacent(*(first - 1), *first)) --first;
  while (last != row.end() && adjacent(*(last - 1), *last)) ++last;
  return {first, last};
}

// The caption a run of two or more fields shares: the first field's own label, provided no
// other static text lies over a later field with nothing between.
const ControlTemplate* runCaption(const DialogTemplate& dialogTemplate,
                                  const std::vector<const ControlTemplate*>& run) {
  if (run.size() < 2) return nullptr;
  const ControlTemplate* caption = ownLabel(dialogTemplate, *run.front());
  if (!caption) return nullptr;
  for (auto field = run.begin() + 1; field != run.end(); ++field) {
    const ControlTemplate* over = nearest(dialogTemplate, **field, Side::Over);
    if (isLabel(over) && over != caption) return nullptr;
  }
  return caption;
}

}  // namespace

std::string accessibleName(const DialogTemplate& dialogTemplate, const ControlTemplate& control) {
  if (control.kind == ControlKind::Static || control.kind == ControlKind::Button) return collapseBlanks(control.text);
  const std::vector<const ControlTemplate*> run = runOf(dialogTemplate, control);
  if (const ControlTemplate* caption = runCaption(dialogTemplate, run)) {
    const auto number = std::find(run.begin(), run.end(), &control) - run.begin() + 1;
    return collapseBlanks(caption->text) + " " + std::to_string(number);
  }
  const ControlTemplate* label = ownLabel(dialogTemplate, control);
  return label ? collapseBlanks(label->text) : control.name;
}

const ControlTemplate* labelOf(const DialogTemplate& dialogTemplate, const ControlTemplate& control) {
  if (control.kind == ControlKind::Static || control.kind == ControlKind::Button) return nullptr;
  const std::vector<const ControlTemplate*> run = runOf(dialogTemplate, control);
  if (const ControlTemplate* caption = runCaption(dialogTemplate, run))
    return run.front() == &control ? caption : nullptr;
  return ownLabel(dialogTemplate, control);
}

}  // namespace ostrel::afx
