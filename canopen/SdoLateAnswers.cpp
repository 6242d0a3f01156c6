/*
 * Keeps a count of unanswered requests per object, picks as probe the candidate owed fewest
 * answers, and clears every count once a frame names a probe that is owed nothing.
 */
#include "canopen/SdoLateAnswers.h"

#include <algorithm>

namespace ostrel::canopen {

void SdoLateAnswers::owe(SdoObject object) {
  const auto it = std::ranges::find(owed_, object, &Owed::object);
  if (it == owed_.end())
    owed_.push_back({object, 1});
  else
    ++it->count;
}

std::uint32_t SdoLateAnswers::countFor(SdoObject object) const {
  const auto it = std::ranges::find(owed_, object, &Owed::object);
  return it == owed_.end() ? 0 : it->count;
}

SdoObject SdoLateAnswers::probe() const {
  // On a tie, the first of kProbes with the lowest count wins.
  return *std::ranges::min_element(kProbes, {}, [this](SdoObject p) { return countFor(p); });
}

bool SdoLateAnswers::answersProbe(SdoObject probe) {
  const auto it = std::ranges::find(owed_, probe, &Owed::object);
  // A frame naming a probe that is still owed counts as a late answer and uses one up, so probing
  // goes on.
  if (it != owed_.end() && it->count > 0) {
    --it->count;
    return false;
  }
  owed_.clear();
  return true;
}

}  // namespace ostrel::canopen
