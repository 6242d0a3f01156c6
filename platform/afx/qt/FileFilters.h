#pragma once
// The file dialog's filters as Qt's name filters: "EDS File (*.eds)" with {"*.eds"} becomes
// "EDS File (*.eds)". A trailing parenthesis in the description is replaced by the patterns
// themselves, so Qt filters by what the program asked for; "*.*" means every file.

#include <QStringList>
#include <vector>

#include "platform/afx/FileDialogRequest.h"

namespace ostrel::afx::qt {

QStringList nameFilters(const std::vector<FileFilter>& filters);

}  // namespace ostrel::afx::qt
