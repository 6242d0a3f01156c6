#pragma once
// CString: the programs' text, UTF-8 in a char string (see WinTypes.h).
//
// GetLength counts bytes (a CString's length counts its TCHARs); the programs' texts are ASCII.
// Format is printf: "%s" takes an LPCTSTR, so a CString goes in as (LPCTSTR)text or
// text.GetString() — the compiler checks every argument against the format, and refuses a
// CString passed as it is. Format may read the string it replaces, as the programs' line
// building does: line.Format("%s%02X ", (LPCTSTR)line, byte).

#include <compare>
#include <string>

#include "platform/afx/WinTypes.h"

class CString {
 public:
  CString() = default;
  CString(LPCTSTR text);  // NOLINT(google-explicit-constructor): text converts as in MFC; null is empty
  explicit CString(std::string text);

  int GetLength() const;
  bool IsEmpty() const;
  void Empty();
  LPCTSTR GetString() const;
  operator LPCTSTR() const;  // NOLINT(google-explicit-constructor)

  void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));

  CString& operator=(LPCTSTR text);
  CString& operator+=(const CString& text);
  CString& operator+=(LPCTSTR text);
  CString& operator+=(TCHAR character);

  friend CString operator+(const CString& left, const CString& right);
  friend CString operator+(const CString& left, LPCTSTR right);
  friend CString operator+(LPCTSTR left, const CString& right);
  friend CString operator+(const CString& left, TCHAR right);

  // Case-sensitive, byte by byte.
  friend bool operator==(const CString& left, const CString& right);
  friend bool operator==(const CString& left, LPCTSTR right);
  friend std::strong_ordering operator<=>(const CString& left, const CString& right);
  friend std::strong_ordering operator<=>(const CString& left, LPCTSTR right);

 private:
  std::string text_;
};
