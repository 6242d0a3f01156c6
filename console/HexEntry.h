#pragma once
// Hexadecimal entry and result lines, as the programs with hexadecimal edits use them.

#include <cstdint>
#include <span>

#include "platform/afx/Afx.h"

namespace ostrel::console {

// The typed-character filter's test: hexadecimal digits (either case) and backspace pass.
bool IsHexKey(WPARAM character);
// True when pMsg is a typed character (WM_CHAR) the filter drops.
bool DropsNonHexKey(const MSG* pMsg);

// The control's whole text as an unsigned number in base (10 or 16), as wcstoul reads it: leading
// blanks skipped, up to the first character that is no digit of the base; an empty text gives 0.
// Callers keep the low bits.
unsigned long ReadNumber(const CWnd& control, int base);
inline unsigned long ReadHex(const CWnd& control) { return ReadNumber(control, 16); }

// A result line: the head as formatted, then each byte as "%02X " — two upper-case digits and a
// blank.
void AppendBytes(CString& line, std::span<const std::uint8_t> bytes);
// A PDO result line: "%03X: " with the COB-ID, then the bytes.
CString PdoLine(std::uint16_t cobId, std::span<const std::uint8_t> bytes);
// An SDO result line: "%04X-%02X: " with the index and sub-index, then the bytes.
CString SdoLine(std::uint16_t index, std::uint8_t subIndex, std::span<const std::uint8_t> bytes);

}  // namespace ostrel::console
