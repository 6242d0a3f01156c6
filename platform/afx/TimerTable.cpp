/*
 * Keeps a dialog's timers as a vector of entries, each stamped with a setting number that rises
 * with every set. A caller learns when to wake from nextDue, collects due timers with takeDue and
 * checks each with isCurrent before delivery.
 */
#include "platform/afx/TimerTable.h"

#include <algorithm>

namespace ostrel::afx {

void TimerTable::set(UINT_PTR id, Millis period, Millis now, TIMERPROC proc) {
  // Killing first keeps one entry per id and gives a restart a fresh setting number.
  kill(id);
  const Millis effective = std::max(period, kMinimumPeriod);
  entries_.push_back({id, effective, now + effective, ++settings_, proc});
}

bool TimerTable::kill(UINT_PTR id) {
  return std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; }) != 0;
}

bool TimerTable::running(UINT_PTR id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& entry) { return entry.id == id; });
}

std::optional<Millis> TimerTable::nextDue() const {
  const auto earliest =
      std::min_element(entries_.begin(), entries_.end(), [](const Entry& l, const Entry& r) { return l.due < r.due; });
  if (earliest == entries_.end()) return std::nullopt;
  return earliest->due;
}

std::vector<TimerTable::Due> TimerTable::takeDue(Millis now) {
  std::vector<Entry*> due;
  for (Entry& entry : entries_)
    if (entry.due <= now) due.push_back(&entry);
  std::sort(due.begin(), due.end(), [](const Entry* l, const Entry* r) {
    return l->due != r->due ? l->due < r->due : l->setting < r->setting;
  });
  std::vector<Due> taken;
  for (Entry* entry : due) {
    taken.push_back({entry->id, entry->setting, entry->proc});
    // Rescheduling from now delivers a late timer once: due at 100, period 50, taken at 230, it
    // falls due next at 280.
    entry->due = now + entry->period;
  }
  return taken;
}

bool TimerTable::isCurrent(const Due& due) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&due](const Entry& entry) { return entry.id == due.id && entry.setting == due.setting; });
}

}  // namespace ostrel::afx
