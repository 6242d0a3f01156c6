#include "canopen/EdsIni.h"

namespace ostrel::canopen {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string withoutSpace(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (!isSpace(c)) out.push_back(c);
  return lowerAscii(out);
}

}  // namespace

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

void IniSection::add(const IniEntry& entry) {
  const auto [it, inserted] = byKey_.try_emplace(lowerAscii(entry.key), entries.size());
  if (inserted) {
    entries.push_back(entry);
  } else if (entries[it->second].repeatLine == 0) {
    entries[it->second].repeatLine = entry.line;
  }
}

const IniEntry* IniSection::find(std::string_view lowerKey) const {
  const auto it = byKey_.find(std::string(lowerKey));
  return it == byKey_.end() ? nullptr : &entries[it->second];
}

std::optional<EdsError> parseIni(std::string_view text, const IniLimits& limits, std::vector<IniSection>& out) {
  out.clear();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    if (raw.size() > limits.maxLineLength)
      return edsLineError(EdsErrorKind::TooLarge, lineNo,
                          "line longer than " + std::to_string(limits.maxLineLength) + " characters");

    const std::string_view line = trimSpace(raw);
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
      if (out.size() == limits.maxSections)
        return edsLineError(EdsErrorKind::TooLarge, lineNo,
                            "more than " + std::to_string(limits.maxSections) + " sections");
      IniSection& section = out.emplace_back();
      section.name = withoutSpace(title);
      section.title = title;
      section.line = lineNo;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return edsLineError(EdsErrorKind::Syntax, lineNo, "expected key=value");
    const std::string_view key = trimSpace(line.substr(0, eq));
    if (key.empty()) return edsLineError(EdsErrorKind::Syntax, lineNo, "empty key before '='");
    if (!out.empty()) out.back().add({key, trimSpace(line.substr(eq + 1)), lineNo});
  }
  return std::nullopt;
}

}  // namespace ostrel::canopen
