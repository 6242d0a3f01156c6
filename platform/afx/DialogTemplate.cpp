/*
 * Builds template rows, filling in defaults for the fields a row's kind leaves empty, and keeps
 * one process-wide map from resource id to the template a live DialogResource holds. The map
 * points at the resource object's own copy of the template, so find answers only while that object
 * lives. The destructor removes the entry again. A combo box's hit rect is cut to the height of
 * its field.
 */
#include "platform/afx/DialogTemplate.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace ostrel::afx {
namespace {

// A function-local static, so the map already exists when a DialogResource built during static
// initialisation uses it.
std::map<UINT, const DialogTemplate*>& registry() {
  static std::map<UINT, const DialogTemplate*> templates;
  return templates;
}

}  // namespace

ControlTemplate label(std::string text, Rect rect, DWORD style) {
  return {ControlKind::Static, IDC_STATIC, std::move(text), rect, style, {}, {}};
}

ControlTemplate pushButton(int id, std::string text, Rect rect, DWORD style) {
  return {ControlKind::Button, id, std::move(text), rect, style, {}, {}};
}

ControlTemplate editBox(int id, Rect rect, DWORD style) { return {ControlKind::Edit, id, {}, rect, style, {}, {}}; }

ControlTemplate comboBox(int id, Rect rect, DWORD style, std::vector<std::string> items) {
  return {ControlKind::ComboBox, id, {}, rect, style, std::move(items), {}};
}

ControlTemplate listBox(int id, Rect rect, DWORD style) { return {ControlKind::ListBox, id, {}, rect, style, {}, {}}; }

ControlTemplate named(std::string name, ControlTemplate control) {
  control.name = std::move(name);
  return control;
}

Rect hitRect(const ControlTemplate& control) {
  Rect rect = control.rect;
  // For example, a combo box 80 high with its list takes clicks over 12 only, while one 8 high
  // keeps 8.
  if (control.kind == ControlKind::ComboBox) rect.height = std::min(rect.height, kComboFieldHeight);
  return rect;
}

DialogResource::DialogResource(UINT id, DialogTemplate dialogTemplate) : id_(id), template_(std::move(dialogTemplate)) {
  // emplace leaves an existing entry as it is and reports false, so a second resource for the same
  // id throws and the first keeps its registration.
  if (!registry().emplace(id_, &template_).second)
    throw std::logic_error("dialog template " + std::to_string(id_) + " is registered twice");
}

// Only a fully constructed resource gets here, so the entry erased is this object's own.
DialogResource::~DialogResource() { registry().erase(id_); }

const DialogTemplate* DialogResource::find(UINT id) {
  const auto found = registry().find(id);
  return found == registry().end() ? nullptr : found->second;
}

}  // namespace ostrel::afx
