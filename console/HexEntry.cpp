/*
 * Filters typed characters down to hexadecimal digits and backspace, and reads an edit control's
 * text as a number. It also formats PDO and SDO result lines: a head, then each byte as two
 * upper-case hex digits.
 */
#include "console/HexEntry.h"

#include <cwchar>
#include <string>

#include "platform/afx/Utf8.h"

namespace ostrel::console {

bool IsHexKey(WPARAM character) {
  return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F') ||
         (character >= 'a' && character <= 'f') || character == 0x08;
}

bool DropsNonHexKey(const MSG* pMsg) { return pMsg->message == WM_CHAR && !IsHexKey(pMsg->wParam); }

unsigned long ReadNumber(const CWnd& control, int base) {
  CString text;
  control.GetWindowText(text);
  // The window text is decoded into code points and widened to wchar_t so that wcstoul can read
  // it.
  const std::u32string characters = afx::utf8::decode(text.GetString());
  const std::wstring wide(characters.begin(), characters.end());
  return std::wcstoul(wide.c_str(), nullptr, base);
}

void AppendBytes(CString& line, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) line.Format("%s%02X ", line.GetString(), static_cast<unsigned>(byte));
}

CString PdoLine(std::uint16_t cobId, std::span<const std::uint8_t> bytes) {
  CString line;
  // For example, cobId 0x181 with bytes {0x0A, 0xFF} gives "181: 0A FF ", trailing blank included.
  line.Format("%03X: ", static_cast<unsigned>(cobId));
  AppendBytes(line, bytes);
  return line;
}

CString SdoLine(std::uint16_t index, std::uint8_t subIndex, std::span<const std::uint8_t> bytes) {
  CString line;
  // For example, index 0x1018 with sub-index 1 gives the head "1018-01: ".
  line.Format("%04X-%02X: ", static_cast<unsigned>(index), static_cast<unsigned>(subIndex));
  AppendBytes(line, bytes);
  return line;
}

}  // namespace ostrel::console
