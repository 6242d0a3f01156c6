#pragma once
// Icons of the program's own resources, loaded by resource id as the programs do:
//
//   m_hIcon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128));
//
// The handle only names the id. A program gives the image of an id as an IconDesign, registered
// with an IconImage; a realisation draws the design at the sizes it needs.

#include <cstdint>
#include <string>

#include "platform/afx/WinTypes.h"

namespace ostrel::afx {

struct IconResource {
  int id;
};

// A program icon drawn from data: a rounded tile in the background colour with a short glyph and
// a bus line in the foreground colour. Colours are 0xRRGGBB.
struct IconDesign {
  std::uint32_t background;
  std::uint32_t foreground;
  std::string glyph;  // one or two characters
};

// The design of icon id for as long as this object lives.
class IconImage {
 public:
  // Throws std::logic_error when the id has a design already.
  IconImage(int id, IconDesign design);
  ~IconImage();
  IconImage(const IconImage&) = delete;
  IconImage& operator=(const IconImage&) = delete;

  // Null when the id has no design.
  static const IconDesign* find(int id);

 private:
  int id_;
  IconDesign design_;
};

}  // namespace ostrel::afx

inline LPCWSTR MAKEINTRESOURCEW(int id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

// Integer resource ids only: null for a resource named by a string. The handle lasts as long as
// the process.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
