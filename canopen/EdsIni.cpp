/*
 * Splits an INI text into sections and key=value entries in one pass, recording the line number of
 * each. All entries sit in one vector in file order. Each section records where its run of entries
 * starts, and after the pass it gets a span over that run. Within a section a repeated key is not
 * stored again: the first value stays, and the line of the first repeat is noted on it. Small
 * sections are searched linearly; once a section passes kScannedEntries keys, its keys go into one
 * open-addressing hash table shared by all sections, where a slot matches only if its entry index
 * lies inside that section's run.
 */
#include "canopen/EdsIni.h"

#include <algorithm>

namespace ostrel::canopen {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }
// ASCII only and independent of locale, so folding never varies with the process's settings.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Used for section names, so "[Mandatory Objects]" and "[mandatoryobjects]" both become
// "mandatoryobjects"; inner spaces are dropped, not only those at the ends.
std::string lowerWithoutSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (!isSpace(c)) out.push_back(lower(c));
  return out;
}

// FNV-1a over the case-folded key, seeded with the section, and mixed so that the low bits index well.
std::uint32_t keyHash(std::size_t section, std::string_view key) {
  std::uint32_t h = 2166136261u ^ (static_cast<std::uint32_t>(section) * 0x9E3779B9u);
  for (const char c : key) {
    h ^= static_cast<std::uint8_t>(lower(c));
    h *= 16777619u;
  }
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  return h ^ (h >> 13);
}

}  // namespace

// Folds both sides, so that the table can compare two keys as written too.
bool equalsLower(std::string_view text, std::string_view lowerText) {
  if (text.size() != lowerText.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != lower(lowerText[i])) return false;
  return true;
}

// Only spaces and tabs count as space; any other character, such as a stray '\r' inside the line,
// stays.
std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Linear probing from hash & mask, which needs a power-of-two table size. Returns the slot holding
// the key in this section, or else the first empty slot, where it would go. The loop ends because
// slotFor keeps the table at most half full. Slots of other sections are skipped by their entry
// index, since all sections share one table.
std::size_t IniFile::probe(std::uint32_t hash, std::string_view key, std::size_t section) const {
  const std::size_t first = sectionStarts_[section];
  const std::size_t end = section + 1 < sectionStarts_.size() ? sectionStarts_[section + 1] : entries_.size();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == kEmpty) return at;
    if (slot.hash != hash || slot.entry < first || slot.entry >= end) continue;
    if (equalsLower(entries_[slot.entry].key, key)) return at;
  }
}

void IniFile::grow() {
  std::vector<Slot> old = std::move(slots_);
  // Starts at 64 slots and doubles, so the size stays a power of two; the stored hashes are
  // reused, so no key is hashed again.
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == kEmpty) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].entry != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

std::size_t IniFile::scan(std::size_t first, std::size_t end, std::string_view key) const {
  for (std::size_t i = first; i < end; ++i)
    if (entries_[i].key.size() == key.size() && equalsLower(entries_[i].key, key)) return i;
  return kNone;
}

void IniFile::add(const IniEntry& entry) {
  const std::size_t section = sections_.size() - 1;
  const std::size_t first = sectionStarts_[section];
  const std::size_t count = entries_.size() - first;
  std::size_t earlier = kNone;
  // count is the number of distinct keys so far, since repeats are never pushed.
  if (count < kScannedEntries) {
    earlier = scan(first, entries_.size(), entry.key);
  } else {
    if (count == kScannedEntries) {  // the section outgrows scanning: its entries so far go into the table
      for (std::size_t i = first; i < entries_.size(); ++i)
        slotFor(section, entries_[i].key).entry = static_cast<std::uint32_t>(i);
    }
    Slot& slot = slotFor(section, entry.key);
    if (slot.entry == kEmpty) {
      slot.entry = static_cast<std::uint32_t>(entries_.size());
    } else {
      earlier = slot.entry;
    }
  }
  // A repeat is dropped, so the first value wins; only the first repeat's line is kept, for a
  // Duplicate error to report later.
  if (earlier == kNone) {
    entries_.push_back(entry);
  } else if (entries_[earlier].repeatLine == 0) {
    entries_[earlier].repeatLine = entry.line;
  }
}

IniFile::Slot& IniFile::slotFor(std::size_t section, std::string_view key) {
  // Keeps the load at most one half: with 64 slots and 32 in use, a 33rd key gives 2 * 33 = 66 >
  // 64, and the table grows to 128.
  if (2 * (tableEntries_ + 1) > slots_.size()) grow();
  const std::uint32_t hash = keyHash(section, key);
  Slot& slot = slots_[probe(hash, key, section)];
  if (slot.entry == kEmpty) {
    slot.hash = hash;
    ++tableEntries_;  // counted now: the caller fills it
  }
  return slot;
}

const IniEntry* IniFile::find(const IniSection& section, std::string_view lowerKey) const {
  const auto number = static_cast<std::size_t>(&section - sections_.data());
  const std::size_t first = sectionStarts_[number];
  // Mirrors add: the table is filled only when a section goes past kScannedEntries keys, so a
  // section with at most that many was never put in it.
  if (section.entries.size() <= kScannedEntries) {
    const std::size_t at = scan(first, first + section.entries.size(), lowerKey);
    return at == kNone ? nullptr : &entries_[at];
  }
  const Slot& slot = slots_[probe(keyHash(number, lowerKey), lowerKey, number)];
  return slot.entry == kEmpty ? nullptr : &entries_[slot.entry];
}

std::optional<EdsError> parseIni(std::string_view text, const IniLimits& limits, IniFile& out) {
  out.sections_.clear();
  out.sectionStarts_.clear();
  out.entries_.clear();
  out.slots_.clear();
  out.tableEntries_ = 0;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Each line gives at most one entry, so this is an upper bound on entries_.
  out.entries_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    // Checked on the raw line after removing '\r' but before trimming, so leading spaces count
    // toward the limit.
    if (raw.size() > limits.maxLineLength)
      return edsLineError(EdsErrorKind::TooLarge, lineNo,
                          "line longer than " + std::to_string(limits.maxLineLength) + " characters");

    const std::string_view line = trimSpace(raw);
    // Blank lines and ';' comments still advance lineNo, so reported lines match the file.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos)
        return edsLineError(EdsErrorKind::Syntax, lineNo, "section header without ']'");
      // Tolerated: a comment after the header, as some tools write.
      if (const std::string_view rest = trimSpace(line.substr(close + 1)); !rest.empty() && rest.front() != ';')
        return edsLineError(EdsErrorKind::Syntax, lineNo, "unexpected text after section header");
      const std::string_view title = trimSpace(line.substr(1, close - 1));
      if (title.empty()) return edsLineError(EdsErrorKind::Syntax, lineNo, "empty section name");
      if (out.sections_.size() == limits.maxSections)
        return edsLineError(EdsErrorKind::TooLarge, lineNo,
                            "more than " + std::to_string(limits.maxSections) + " sections");
      IniSection& section = out.sections_.emplace_back();
      section.name = lowerWithoutSpace(title);
      section.title = title;
      section.line = lineNo;
      out.sectionStarts_.push_back(out.entries_.size());
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return edsLineError(EdsErrorKind::Syntax, lineNo, "expected key=value");
    const std::string_view key = trimSpace(line.substr(0, eq));
    if (key.empty()) return edsLineError(EdsErrorKind::Syntax, lineNo, "empty key before '='");
    // Keys that come before the first section header are ignored without error.
    if (!out.sections_.empty()) out.add({key, trimSpace(line.substr(eq + 1)), lineNo});
  }
  // Spans are made only after the last push, since a push that grew entries_ would invalidate
  // them.
  for (std::size_t i = 0; i < out.sections_.size(); ++i) {
    const std::size_t end = i + 1 < out.sections_.size() ? out.sectionStarts_[i + 1] : out.entries_.size();
    out.sections_[i].entries = std::span(out.entries_).subspan(out.sectionStarts_[i], end - out.sectionStarts_[i]);
  }
  return std::nullopt;
}

}  // namespace ostrel::canopen
