#include "log/Categories.h"

#include <atomic>

namespace ostrel {
namespace {

constinit std::atomic<void (*)()> firstUseHook{nullptr};
constinit std::atomic<bool> hookTaken{false};

// The first use runs the hook; any other goes on at once, the thread the hook may start among
// them (it logs while the hook waits for it).
void beforeUse() {
  if (hookTaken.load(std::memory_order_acquire) || hookTaken.exchange(true)) return;
  if (const auto hook = firstUseHook.load()) hook();
}

}  // namespace

void setFirstUseHook(void (*hook)()) { firstUseHook = hook; }

// As Q_LOGGING_CATEGORY defines them, with the hook first.
const QLoggingCategory& lcCan() {
  beforeUse();
  static const QLoggingCategory category("ostrel.can", QtWarningMsg);
  return category;
}
const QLoggingCategory& lcCanopen() {
  beforeUse();
  static const QLoggingCategory category("ostrel.canopen", QtWarningMsg);
  return category;
}
const QLoggingCategory& lcLibrary() {
  beforeUse();
  static const QLoggingCategory category("ostrel.library", QtWarningMsg);
  return category;
}
const QLoggingCategory& lcSim() {
  beforeUse();
  static const QLoggingCategory category("ostrel.sim", QtWarningMsg);
  return category;
}

}  // namespace ostrel
