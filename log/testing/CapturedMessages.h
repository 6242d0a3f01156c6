#pragma once
// For tests: every Qt message while one of these lives, with its type and category, in place of
// the handler that was installed before (which it puts back). Messages come from any thread.

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::test {

struct Message {
  QtMsgType type;
  std::string category;
  std::string text;
};

class CapturedMessages {
 public:
  CapturedMessages() {
    clear();
    previous_ = qInstallMessageHandler(&CapturedMessages::keep);
  }
  ~CapturedMessages() { qInstallMessageHandler(previous_); }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  std::vector<Message> all() const {
    const std::lock_guard lock(mutex());
    return messages();
  }
  // Those of the categories starting with `prefix`, e.g. "ostrel." for ours.
  std::vector<Message> from(std::string_view prefix) const {
    std::vector<Message> kept = all();
    std::erase_if(kept, [prefix](const Message& m) { return !m.category.starts_with(prefix); });
    return kept;
  }
  void clear() {
    const std::lock_guard lock(mutex());
    messages().clear();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<Message>& messages() {
    static std::vector<Message> kept;
    return kept;
  }
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::lock_guard lock(mutex());
    messages().push_back({type, context.category != nullptr ? context.category : "", text.toStdString()});
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace ostrel::test
