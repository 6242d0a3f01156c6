/*
 * A single CString slot behind a mutex, created on first use: SetPendingLine swaps a new line in,
 * dropping any line not taken, and TakePendingLine swaps it out, leaving it empty.
 */
#include "ioresponder/PendingLine.h"

#include <mutex>
#include <utility>

namespace ostrel::ioresponder {
namespace {

struct Slot {
  std::mutex lock;
  CString text;
};

Slot& slot() {
  static Slot pending;
  return pending;
}

}  // namespace

void SetPendingLine(CString text) {
  Slot& pending = slot();
  const std::lock_guard<std::mutex> guard(pending.lock);
  std::swap(pending.text, text);
}

CString TakePendingLine() {
  CString taken;
  Slot& pending = slot();
  const std::lock_guard<std::mutex> guard(pending.lock);
  std::swap(pending.text, taken);
  return taken;
}

}  // namespace ostrel::ioresponder
