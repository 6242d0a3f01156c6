/*
 * Keeps one process-wide map from icon id to the design that a live IconImage holds, registered
 * for that object's lifetime. LoadIconW hands out a handle that points at a per-id IconResource.
 */
#include "platform/afx/Icons.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace ostrel::afx {
namespace {

std::map<int, const IconDesign*>& designs() {
  static std::map<int, const IconDesign*> registered;
  return registered;
}

}  // namespace

IconImage::IconImage(int id, IconDesign design) : id_(id), design_(std::move(design)) {
  if (!designs().try_emplace(id, &design_).second)
    throw std::logic_error("icon " + std::to_string(id) + " has a design already");
}

IconImage::~IconImage() { designs().erase(id_); }

const IconDesign* IconImage::find(int id) {
  const auto found = designs().find(id);
  return found == designs().end() ? nullptr : found->second;
}

}  // namespace ostrel::afx

HICON LoadIconW(HINSTANCE /*hInstance*/, LPCWSTR lpIconName) {
  const auto value = reinterpret_cast<std::uintptr_t>(lpIconName);
  // Only integer ids from 1 to 0xFFFF, as MAKEINTRESOURCEW packs them, get a handle; zero and
  // larger pointer values give null.
  if (value == 0 || value > 0xFFFF) return nullptr;
  static std::map<int, ostrel::afx::IconResource> icons;
  const auto id = static_cast<int>(value);
  // try_emplace keeps the first entry, so an id gets the same handle on every call, and map nodes
  // never move, so handles stay valid. Whether a design is registered is not checked here.
  return &icons.try_emplace(id, ostrel::afx::IconResource{id}).first->second;
}
