/*
 * Builds one Qt name filter per FileFilter, in the given order, from its trimmed description and
 * its patterns joined by single spaces.
 */
#include "platform/afx/qt/FileFilters.h"

#include <QString>

namespace ostrel::afx::qt {

QStringList nameFilters(const std::vector<FileFilter>& filters) {
  QStringList result;
  for (const FileFilter& filter : filters) {
    QString description = QString::fromStdString(filter.description).trimmed();
    // "Logs (*.log)" loses everything from its last '(' on, so the patterns appear only once; a
    // ')' with no '(' before it stays in the text.
    if (description.endsWith(QLatin1Char(')'))) {
      const auto open = description.lastIndexOf(QLatin1Char('('));
      if (open >= 0) description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const std::string& pattern : filter.patterns)
      patterns << (pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(pattern));
    result << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

}  // namespace ostrel::afx::qt
