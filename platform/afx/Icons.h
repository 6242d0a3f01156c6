#pragma once
// Icons of the program's own resources, loaded by resource id as the programs do:
//
//   m_hIcon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128));
//
// The handle only names the id; a realisation draws icon <id> from its own images.

#include <cstdint>

#include "platform/afx/WinTypes.h"

namespace ostrel::afx {

struct IconResource {
  int id;
};

}  // namespace ostrel::afx

inline LPCWSTR MAKEINTRESOURCEW(int id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

// Integer resource ids only: null for a resource named by a string. The handle lasts as long as
// the process.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
