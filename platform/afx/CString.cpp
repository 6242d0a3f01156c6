/*
 * Keeps a CString's text in one std::string and builds every operation on it. A null LPCTSTR reads
 * as empty wherever one is taken, through view(). Format measures with a copy of the argument
 * list, then prints into a fresh string of that length.
 */
#include "platform/afx/CString.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace {

// A null pointer gives an empty view, so null constructs, assigns, appends and compares as the
// empty string.
std::string_view view(LPCTSTR text) { return text ? std::string_view(text) : std::string_view(); }

// Formats into a new string, so the arguments may point into the string being replaced.
std::string formatted(LPCTSTR format, std::va_list args) {
  std::va_list measuring;
  // vsnprintf consumes a va_list, so the measuring pass uses a copy and leaves args fresh for the
  // second pass.
  va_copy(measuring, args);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length <= 0) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  // size() + 1 lets vsnprintf put its terminating null in the std::string's own terminator slot: a
  // length of 5 allocates 5 chars and passes 6.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

}  // namespace

CString::CString(LPCTSTR text) : text_(view(text)) {}

CString::CString(std::string text) : text_(std::move(text)) {}

int CString::GetLength() const { return static_cast<int>(text_.size()); }

bool CString::IsEmpty() const { return text_.empty(); }

void CString::Empty() { text_.clear(); }

LPCTSTR CString::GetString() const { return text_.c_str(); }

CString::operator LPCTSTR() const { return text_.c_str(); }

void CString::Format(LPCTSTR format, ...) {
  std::va_list args;
  va_start(args, format);
  // text_ is replaced only after formatted() returns, so an argument pointing into the old text is
  // still valid while it is read.
  text_ = formatted(format, args);
  va_end(args);
}

CString& CString::operator=(LPCTSTR text) {
  text_ = view(text);
  return *this;
}

CString& CString::operator+=(const CString& text) {
  text_ += text.text_;
  return *this;
}

CString& CString::operator+=(LPCTSTR text) {
  text_ += view(text);
  return *this;
}

CString& CString::operator+=(TCHAR character) {
  text_ += character;
  return *this;
}

CString operator+(const CString& left, const CString& right) { return CString(left.text_ + right.text_); }

CString operator+(const CString& left, LPCTSTR right) { return CString(left.text_ + std::string(view(right))); }

CString operator+(LPCTSTR left, const CString& right) { return CString(std::string(view(left)) + right.text_); }

CString operator+(const CString& left, TCHAR right) { return CString(left.text_ + right); }

bool operator==(const CString& left, const CString& right) { return left.text_ == right.text_; }

bool operator==(const CString& left, LPCTSTR right) { return left.text_ == view(right); }

std::strong_ordering operator<=>(const CString& left, const CString& right) { return left.text_ <=> right.text_; }

std::strong_ordering operator<=>(const CString& left, LPCTSTR right) {
  return std::string_view(left.text_) <=> view(right);
}
