#include "canopen/SdoLateAnswers.h"

#include <algorithm>

namespace ostrel::canopen {

void SdoLateAnswers::owe(SdoObject object) {
  if (count_ == owed_.size()) {
    std::shift_left(owed_.begin(), owed_.end(), 1);
    --count_;
  }
  owed_[count_++] = object;
}

SdoObject SdoLateAnswers::probe() const {
  const auto owedEnd = owed_.begin() + static_cast<std::ptrdiff_t>(count_);
  for (const SdoObject& p : kProbes)
    if (std::find(owed_.begin(), owedEnd, p) == owedEnd) return p;
  return kProbes.front();  // not reached: there is one probe more than owed requests
}

}  // namespace ostrel::canopen
