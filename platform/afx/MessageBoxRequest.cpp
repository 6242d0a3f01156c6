/*
 * Turns a message box's type into the command ids of its buttons.
 */
#include "platform/afx/MessageBoxRequest.h"

namespace ostrel::afx {

std::vector<int> MessageBoxRequest::buttons() const {
  switch (type) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    default: return {IDOK};
  }
}

}  // namespace ostrel::afx
