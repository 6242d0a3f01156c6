#include "log/Categories.h"

#include <atomic>
#include <mutex>

namespace ostrel {
namespace {

constinit std::atomic<void (*)()> firstUseHook{nullptr};
std::once_flag firstUse;

void beforeUse() {
  std::call_once(firstUse, [] {
    if (const auto hook = firstUseHook.load()) hook();
  });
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
