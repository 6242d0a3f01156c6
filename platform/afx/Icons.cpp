#include "platform/afx/Icons.h"

#include <map>

HICON LoadIconW(HINSTANCE /*hInstance*/, LPCWSTR lpIconName) {
  const auto value = reinterpret_cast<std::uintptr_t>(lpIconName);
  if (value == 0 || value > 0xFFFF) return nullptr;
  static std::map<int, ostrel::afx::IconResource> icons;
  const auto id = static_cast<int>(value);
  return &icons.try_emplace(id, ostrel::afx::IconResource{id}).first->second;
}
