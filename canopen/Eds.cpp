/*
 * Parses the text of an EDS or DCF file into an EdsDevice. The text first goes through an INI
 * parse with size caps. EdsReader then sorts the sections by meaning, reads [DeviceInfo], gathers
 * the indices named in the three object lists, checks the mandatory objects and reads each listed
 * object into the object dictionary. Last, it derives the RPDO and TPDO configurations from that
 * dictionary. Object sections are found by a key that packs index, section kind and sub-index; the
 * keys are kept sorted, so lookups are binary searches and an object's sub-sections lie next to
 * each other. The first error, kept by fail(), is returned instead of the device. loadEds reads a
 * file from disk under the same byte cap, then parses it.
 */
#include "canopen/Eds.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <memory>

#include "canopen/EdsIni.h"
#include "canopen/EdsValue.h"

namespace ostrel::canopen {

namespace {

// Values of the ObjectType key. A missing key is read as Var, and a value matching none of these
// is refused.
enum class ObjectCode : std::uint8_t {
  Domain = 0x2,
  DefType = 0x5,
  DefStruct = 0x6,
  Var = 0x7,
  Array = 0x8,
  Record = 0x9
};

// The sections that describe one object: [1018], [1018sub2], and for CompactSubObj [1018Value] and [1018Name].
enum class Part : std::uint8_t { Main, Sub, Values, Names };

// Packs the index into bits 16..31, the part into bits 8..15 and the sub-index into bits 0..7.
// Sorting by key therefore groups each object's sections and orders sub-sections by sub-index:
// [1018sub2] gives 0x10180102.
constexpr std::uint32_t partKey(std::uint16_t index, Part part, std::uint8_t sub = 0) {
  return std::uint32_t{index} << 16 | std::uint32_t{static_cast<std::uint8_t>(part)} << 8 | sub;
}

// The sections the reader looks up by name; the three object lists in the order their objects are read.
enum class Named : std::uint8_t { MandatoryObjects, OptionalObjects, ManufacturerObjects, DeviceInfo, Count };
// Entries follow the order of Named, which indexes both this table and named_. They are lower case
// because they are compared with IniSection::name.
constexpr std::string_view kNamed[] = {"mandatoryobjects", "optionalobjects", "manufacturerobjects", "deviceinfo"};
constexpr Named kObjectLists[] = {Named::MandatoryObjects, Named::OptionalObjects, Named::ManufacturerObjects};

// What every device has (CiA 301): its device type, its error register, and an identity with at least the
// vendor ID (sub-index 1).
struct MandatoryObject {
  std::uint16_t index;
  std::string_view name;
};
constexpr MandatoryObject kMandatoryObjects[] = {
    {0x1000, "device type"}, {0x1001, "error register"}, {0x1018, "identity"}};
constexpr std::uint16_t kIdentity = 0x1018;
constexpr std::uint8_t kVendorId = 1;

// Manufacturer objects belong in [ManufacturerObjects], the others in [OptionalObjects].
Named listFor(std::uint16_t index) {
  // 0x2000..0x5FFF is the manufacturer-specific range of CiA 301.
  return index >= 0x2000 && index <= 0x5FFF ? Named::ManufacturerObjects : Named::OptionalObjects;
}

// The highest sub-index a section name or CompactSubObj may give (0xFE); arrays of kMaxSub + 1
// cover sub-indices 0..254.
constexpr std::size_t kMaxSub = 254;

struct SectionRef {
  const IniSection* section = nullptr;
  std::size_t repeatLine = 0;  // header line of a second section with the same meaning; 0 if none
};

struct ObjectSection {
  std::uint32_t key = 0;  // partKey
  SectionRef ref;
};

// What a VAR, a sub-object, or every sub-object of a CompactSubObj array shares.
struct EntryShape {
  DataType type = DataType::Unsigned8;
  Access access = Access::ReadOnly;
  bool pdoMappable = false;
  const IniEntry* value = nullptr;  // ParameterValue, else DefaultValue; nullptr when neither is given
};

// Case is ignored. rwr and rww both become ReadWrite, so the difference between them is not kept.
std::optional<Access> parseAccess(std::string_view text) {
  if (equalsLower(text, "ro")) return Access::ReadOnly;
  if (equalsLower(text, "wo")) return Access::WriteOnly;
  if (equalsLower(text, "rw") || equalsLower(text, "rwr") || equalsLower(text, "rww")) return Access::ReadWrite;
  if (equalsLower(text, "const")) return Access::Const;
  return std::nullopt;
}

// Four upper-case hex digits with leading zeros, for messages: 0x1A00 gives "1A00".
std::string hex4(std::uint16_t index) {
  char text[4];
  for (int i = 0; i < 4; ++i) text[i] = "0123456789ABCDEF"[(index >> (12 - 4 * i)) & 0xF];
  return std::string(text, 4);
}

// Lower case only, as section names are compared here.
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Reads one file's sections into an EdsDevice; the first error stops it.
class EdsReader {
 public:
  EdsReader(const IniFile& file, std::uint8_t nodeId) : file_(file), nodeId_(nodeId) {}

  // Each step runs only if the ones before it succeeded. The order matters: listObjects fills
  // listed_, which mandatoryObjectsListed and everyObjectHasItsList read, and identityHasVendorId
  // looks in the dictionary that readObjects built. PDOs are collected only from a dictionary that
  // passed every check.
  EdsResult read() {
    if (file_.sections().empty())
      return edsFileError(EdsErrorKind::MissingSection, "no sections at all: not an EDS file");
    std::vector<std::pair<std::uint16_t, std::size_t>> objects;  // index, line that lists it
    if (indexSections() && readDeviceInfo() && listObjects(objects) && mandatoryObjectsListed() &&
        readObjects(objects) && everyObjectHasItsList())
      identityHasVendorId();
    if (error_) return std::move(*error_);
    collectPdos();
    return std::move(device_);
  }

 private:
  // Always returns false, so callers can write return fail(...) and stop, keeping the first error.
  // A line of 0 makes it an error about the whole file.
  bool fail(EdsErrorKind kind, std::size_t line, const std::string& what) {
    error_ = line == 0 ? edsFileError(kind, what) : edsLineError(kind, line, what);
    return false;
  }

  static std::string name(const IniSection& s) { return "[" + std::string(s.title) + "]"; }
  static std::string where(const IniSection& s, const IniEntry& e) { return name(s) + " " + std::string(e.key); }

  // Keeps the first section of a meaning and only the header line of the second; third and later
  // copies are dropped, since the second is enough to report a duplicate when the section is used.
  static void keep(SectionRef& ref, const IniSection& s) {
    if (ref.section == nullptr) {
      ref.section = &s;
    } else if (ref.repeatLine == 0) {
      ref.repeatLine = s.line;
    }
  }

  // Sorts sections by meaning, so that "[1018sub2]" and "[1018SUB02]" are the same one.
  bool indexSections() {
    for (const IniSection& s : file_.sections()) {
      // objectKey returns nullopt both for a section that is not an object and for a bad
      // sub-index; error_ tells the two apart.
      if (const auto key = objectKey(s)) {
        objects_.push_back({*key, {&s, 0}});
      } else if (error_) {
        return false;
      } else if (const auto named = std::find(std::begin(kNamed), std::end(kNamed), s.name);
                 named != std::end(kNamed)) {
        // A section that is neither an object nor one of kNamed is ignored.
        keep(named_[static_cast<std::size_t>(named - std::begin(kNamed))], s);
      }
    }
    // Sections are in file order, so a stable sort keeps the first of two with the same meaning first.
    std::stable_sort(objects_.begin(), objects_.end(),
                     [](const ObjectSection& a, const ObjectSection& b) { return a.key < b.key; });
    // Compacts duplicates in place: each run of equal keys collapses into its first entry, whose
    // ref records the next one's header line. Keys A, A, B become A with repeatLine set, then B.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      if (kept != 0 && objects_[kept - 1].key == objects_[i].key) {
        keep(objects_[kept - 1].ref, *objects_[i].ref.section);
      } else {
        objects_[kept++] = objects_[i];
      }
    }
    objects_.resize(kept);
    return true;
  }

  // The key of an object section, or nullopt for any other section (and on a bad sub-index, with error_ set).
  std::optional<std::uint32_t> objectKey(const IniSection& s) {
    const std::string& n = s.name;
    // Any four lower-case hex digits start an object section. std::from_chars cannot fail on them,
    // so its result is not checked.
    if (n.size() < 4 || !isHex(n[0]) || !isHex(n[1]) || !isHex(n[2]) || !isHex(n[3])) return std::nullopt;
    std::uint16_t index = 0;
    (void)std::from_chars(n.data(), n.data() + 4, index, 16);
    const std::string_view rest = std::string_view(n).substr(4);
    if (rest.empty()) return partKey(index, Part::Main);
    if (rest == "value") return partKey(index, Part::Values);
    if (rest == "name") return partKey(index, Part::Names);
    if (!rest.starts_with("sub")) return std::nullopt;  // some other tool's section: not ours to judge
    const std::string_view digits = rest.substr(3);
    unsigned sub = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), sub, 16);
    // The digits must be non-empty hex, wholly consumed, at most FE. 'sub2' and 'sub02' both give
    // 2, while 'sub', 'sub2x' and 'subff' are refused.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || sub > kMaxSub) {
      fail(EdsErrorKind::BadEntry, s.line, name(s) + ": sub-index must be hex 0..FE");
      return std::nullopt;
    }
    return partKey(index, Part::Sub, static_cast<std::uint8_t>(sub));
  }

  // A section that matters must be given once.
  bool unique(const SectionRef& ref) {
    // The error is reported at the second copy's header line and names where the first one was.
    if (ref.repeatLine == 0) return true;
    return fail(
        EdsErrorKind::Duplicate, ref.repeatLine,
        "section " + name(*ref.section) + " given again (first at line " + std::to_string(ref.section->line) + ")");
  }

  const SectionRef* findNamed(Named which) const {
    const SectionRef& ref = named_[static_cast<std::size_t>(which)];
    return ref.section == nullptr ? nullptr : &ref;
  }
  // Binary search over objects_, valid only after indexSections has sorted and compacted it. It
  // returns the first key not below `key`, which readSubObjects uses to walk an object's
  // sub-sections.
  std::vector<ObjectSection>::const_iterator firstObjectFrom(std::uint32_t key) const {
    return std::lower_bound(objects_.begin(), objects_.end(), key,
                            [](const ObjectSection& o, std::uint32_t k) { return o.key < k; });
  }
  const SectionRef* findObject(std::uint32_t key) const {
    const auto it = firstObjectFrom(key);
    // nullptr when no section has exactly this key.
    return it == objects_.end() || it->key != key ? nullptr : &it->ref;
  }

  // `out` is nullptr when the key is absent; a key that is read must be given once.
  bool lookup(const IniSection& s, std::string_view lowerKey, const IniEntry*& out) {
    // file_.find takes the key in lower case. repeatLine comes from the INI parse; an entry never
    // looked up here is never checked for repeats.
    out = file_.find(s, lowerKey);
    if (out == nullptr || out->repeatLine == 0) return true;
    return fail(EdsErrorKind::Duplicate, out->repeatLine,
                where(s, *out) + " given again (first at line " + std::to_string(out->line) + ")");
  }

  // An optional unsigned number; an empty value counts as absent.
  bool readNumber(const IniSection& s, std::string_view lowerKey, std::uint64_t max, std::optional<std::uint64_t>& out,
                  const IniEntry** entry = nullptr) {
    const IniEntry* e = nullptr;
    if (!lookup(s, lowerKey, e)) return false;
    if (entry != nullptr) *entry = e;
    out.reset();
    // A key given but left empty, such as 'VendorNumber=', counts as absent, so out stays empty.
    if (e == nullptr || e->value.empty()) return true;
    // The result carries sign and magnitude apart. A negative value is refused as not a number;
    // one above max is refused with max named, as ObjectType=0x100 would be against 0xFF.
    const auto n = parseEdsInteger(e->value);
    if (!n || n->negative)
      return fail(EdsErrorKind::BadValue, e->line, where(s, *e) + ": '" + std::string(e->value) + "' is not a number");
    if (n->magnitude > max)
      return fail(EdsErrorKind::BadValue, e->line,
                  where(s, *e) + ": " + std::string(e->value) + " is above " + std::to_string(max));
    out = n->magnitude;
    return true;
  }

  bool readDeviceInfo() {
    const SectionRef* ref = findNamed(Named::DeviceInfo);
    // Besides [MandatoryObjects], [DeviceInfo] is the one named section that is required. Its keys
    // are all optional; a key left out leaves its field untouched.
    if (ref == nullptr) return fail(EdsErrorKind::MissingSection, 0, "no [DeviceInfo] section");
    if (!unique(*ref)) return false;
    const IniSection& s = *ref->section;
    EdsDeviceInfo& info = device_.info;
    const std::pair<std::string_view, std::string*> texts[] = {{"vendorname", &info.vendorName},
                                                               {"productname", &info.productName}};
    for (const auto& [key, text] : texts) {
      const IniEntry* e = nullptr;
      if (!lookup(s, key, e)) return false;
      if (e != nullptr) *text = e->value;
    }
    const std::pair<std::string_view, std::optional<std::uint32_t>*> numbers[] = {
        {"vendornumber", &info.vendorNumber},
        {"productnumber", &info.productNumber},
        {"revisionnumber", &info.revisionNumber}};
    for (const auto& [key, number] : numbers) {
      std::optional<std::uint64_t> n;
      // Each number is capped at 32 bits before the cast, so the narrowing loses nothing.
      if (!readNumber(s, key, 0xFFFFFFFF, n)) return false;
      if (n) *number = static_cast<std::uint32_t>(*n);
    }
    return true;
  }

  // The objects of the three lists, each once, in the order listed.
  bool listObjects(std::vector<std::pair<std::uint16_t, std::size_t>>& objects) {
    // [MandatoryObjects] is required; the other two lists are optional. Lists are read in
    // kObjectLists order, so objects are read mandatory first, then optional, then manufacturer.
    if (findNamed(Named::MandatoryObjects) == nullptr)
      return fail(EdsErrorKind::MissingSection, 0, "no [MandatoryObjects] section");
    for (const Named list : kObjectLists) {
      const SectionRef* ref = findNamed(list);
      if (ref == nullptr) continue;
      if (!unique(*ref)) return false;
      const IniSection& s = *ref->section;
      std::optional<std::uint64_t> count;
      const IniEntry* countEntry = nullptr;
      // SupportedObjects may go up to 0x10000, one for each possible index; its entries are keyed
      // 1..count in decimal.
      if (!readNumber(s, "supportedobjects", 0x10000, count, &countEntry)) return false;
      if (!count) return fail(EdsErrorKind::BadEntry, s.line, name(s) + " has no SupportedObjects");
      for (std::uint64_t i = 1; i <= *count; ++i) {
        std::optional<std::uint64_t> index;
        const IniEntry* indexEntry = nullptr;
        if (!readNumber(s, std::to_string(i), 0xFFFF, index, &indexEntry)) return false;
        // A gap in the numbering is reported at the SupportedObjects line, since the missing entry
        // has no line of its own.
        if (!index)
          return fail(EdsErrorKind::BadEntry, countEntry->line,
                      name(s) + " SupportedObjects=" + std::to_string(*count) + " but entry " + std::to_string(i) +
                          " is missing");
        if (listed_[*index]) continue;  // listed twice: harmless
        // listed_ spans all three lists, so an object is read once, in the place of its first
        // listing.
        listed_[*index] = true;
        objects.emplace_back(static_cast<std::uint16_t>(*index), indexEntry->line);
      }
    }
    return true;
  }

  // Listing one in another list than [MandatoryObjects] is tolerated: it means the same.
  bool mandatoryObjectsListed() {
    // findNamed cannot return null here: listObjects has already failed when [MandatoryObjects]
    // was missing.
    for (const MandatoryObject& object : kMandatoryObjects)
      if (!listed_[object.index])
        return fail(
            EdsErrorKind::MissingSection, findNamed(Named::MandatoryObjects)->section->line,
            "[MandatoryObjects] does not list object 0x" + hex4(object.index) + " (" + std::string(object.name) + ")");
    return true;
  }

  // An object section that no list names is not read. When its whole list is missing, the file has lost the
  // objects it describes (the PDO parameters, say): more than sloppiness.
  bool everyObjectHasItsList() {
    for (const ObjectSection& object : objects_) {
      const auto index = static_cast<std::uint16_t>(object.key >> 16);
      const Named list = listFor(index);
      // Only main sections are checked, and only when their index is unlisted and the list for
      // their range is absent; an unlisted object whose list exists is skipped without error.
      if (object.key != partKey(index, Part::Main) || listed_[index] || findNamed(list) != nullptr) continue;
      const std::string_view listName = list == Named::ManufacturerObjects ? "ManufacturerObjects" : "OptionalObjects";
      return fail(EdsErrorKind::MissingSection, object.ref.section->line,
                  name(*object.ref.section) + " describes an object, but there is no [" + std::string(listName) +
                      "] section to list it");
    }
    return true;
  }

  bool identityHasVendorId() {
    // This runs after every object is read, since sub-index 1 may come from a [1018sub1] section
    // or from a CompactSubObj entry. findObject cannot return null: 0x1018 is mandatory, and
    // readObject has already failed if its section was missing.
    if (device_.dictionary.find(kIdentity, kVendorId) != nullptr) return true;
    return fail(EdsErrorKind::MissingSection, findObject(partKey(kIdentity, Part::Main))->section->line,
                "object 0x1018 (identity) has no sub-index 1 (vendor ID)");
  }

  bool readObjects(const std::vector<std::pair<std::uint16_t, std::size_t>>& objects) {
    for (const auto& [index, line] : objects)
      if (!readObject(index, line)) return false;
    return true;
  }

  bool readObject(std::uint16_t index, std::size_t listedLine) {
    const SectionRef* main = findObject(partKey(index, Part::Main));
    if (main == nullptr)
      return fail(EdsErrorKind::MissingSection, listedLine,
                  "object 0x" + hex4(index) + " is listed but has no section [" + hex4(index) + "]");
    if (!unique(*main)) return false;
    const IniSection& s = *main->section;
    // ParameterName is read with file_.find, not lookup, and only feeds objectNames.
    if (const IniEntry* e = file_.find(s, "parametername"))
      device_.objectNames.emplace_hint(device_.objectNames.end(), index, e->value);

    std::optional<std::uint64_t> code;
    const IniEntry* codeEntry = nullptr;
    if (!readNumber(s, "objecttype", 0xFF, code, &codeEntry)) return false;
    // A missing ObjectType counts as VAR. A value that matches no case falls through to the error
    // below; that can only happen when ObjectType was given, so codeEntry is set there.
    switch (static_cast<ObjectCode>(code.value_or(static_cast<std::uint8_t>(ObjectCode::Var)))) {
      // A DOMAIN may omit DataType. DEFTYPE is read like a VAR, and DEFSTRUCT like an ARRAY or
      // RECORD.
      case ObjectCode::Domain: return readEntry(s, index, 0, true);
      case ObjectCode::DefType:
      case ObjectCode::Var: return readEntry(s, index, 0, false);
      case ObjectCode::DefStruct:
      case ObjectCode::Array:
      case ObjectCode::Record: return readSubObjects(s, index);
    }
    return fail(EdsErrorKind::BadEntry, codeEntry->line,
                where(s, *codeEntry) + ": unknown ObjectType '" + std::string(codeEntry->value) + "'");
  }

  bool readSubObjects(const IniSection& s, std::uint16_t index) {
    std::optional<std::uint64_t> compact;
    if (!readNumber(s, "compactsubobj", kMaxSub, compact)) return false;
    // When CompactSubObj is 0 or absent, the sub-objects come from their own [XXXXsubN] sections.
    if (compact.value_or(0) != 0) return readCompact(s, index, static_cast<std::uint8_t>(*compact));

    std::optional<std::uint64_t> expected;
    const IniEntry* expectedEntry = nullptr;
    // SubNumber counts sub-index 0 too, so it may reach 255.
    if (!readNumber(s, "subnumber", kMaxSub + 1, expected, &expectedEntry)) return false;
    std::size_t found = 0;
    // Walks the sorted keys from sub 0 to sub 0xFF of this index. indexSections has merged
    // duplicates, so each step is one distinct sub-index and found counts them:
    // [1018sub0]..[1018sub4] give found = 5.
    for (auto it = firstObjectFrom(partKey(index, Part::Sub, 0));
         it != objects_.end() && it->key <= partKey(index, Part::Sub, 0xFF); ++it, ++found) {
      if (!unique(it->ref)) return false;
      const IniSection& sub = *it->ref.section;
      const auto subIndex = static_cast<std::uint8_t>(it->key & 0xFF);
      if (const IniEntry* e = file_.find(sub, "parametername"))
        device_.subNames.emplace_hint(device_.subNames.end(), std::uint32_t{index} << 8 | subIndex, e->value);
      if (!readEntry(sub, index, subIndex, false)) return false;
    }
    // More sections than SubNumber are accepted; fewer are refused. An object with no sub-sections
    // at all is refused even without a SubNumber.
    if (expected && found < *expected)
      return fail(EdsErrorKind::MissingSection, expectedEntry->line,
                  where(s, *expectedEntry) + "=" + std::to_string(*expected) + " but only " + std::to_string(found) +
                      " [" + hex4(index) + "subN] sections exist");
    if (found == 0) return fail(EdsErrorKind::MissingSection, s.line, name(s) + " has no sub-object sections");
    return true;
  }

  // CompactSubObj=n: sub-index 0 holds n, sub-indices 1..n share the object's type, access and mapping; values
  // come from [XXXXValue] (else the object's default), names from [XXXXName].
  bool readCompact(const IniSection& s, std::uint16_t index, std::uint8_t count) {
    EntryShape shape;
    // Indexed by sub-index, with 0 unused; an entry stays nullptr where the table gives no value
    // or name.
    std::array<const IniEntry*, kMaxSub + 1> values{};
    std::array<const IniEntry*, kMaxSub + 1> names{};
    if (!readShape(s, false, shape) || !readTable(index, Part::Values, count, values) ||
        !readTable(index, Part::Names, count, names))
      return false;
    // Sub-index 0 is made up as a read-only UNSIGNED8 holding count, placed at the object's header
    // line: CompactSubObj=3 gives sub 0 = 3 and subs 1..3.
    if (!addEntry(s.line, index, 0, DataType::Unsigned8, Access::ReadOnly, std::vector<std::uint8_t>{count}, false))
      return false;
    const SectionRef* valueSection = findObject(partKey(index, Part::Values));
    for (std::uint8_t sub = 1; sub <= count; ++sub) {
      if (names[sub] != nullptr)
        device_.subNames.emplace_hint(device_.subNames.end(), std::uint32_t{index} << 8 | sub, names[sub]->value);
      EntryShape subShape = shape;
      if (values[sub] != nullptr) subShape.value = values[sub];
      // A value from [XXXXValue] is reported under that section, otherwise under the object's own.
      // valueSection is non-null whenever values[sub] is, since readTable fills values only from
      // that section.
      if (!addShaped(values[sub] != nullptr ? *valueSection->section : s, index, sub, subShape)) return false;
    }
    return true;
  }

  // [XXXXValue] or [XXXXName]: NrOfEntries, then sub-index=text for some of 1..count. A NrOfEntries that
  // disagrees with the entries is harmless and tolerated.
  bool readTable(std::uint16_t index, Part part, std::uint8_t count, std::array<const IniEntry*, kMaxSub + 1>& out) {
    const SectionRef* ref = findObject(partKey(index, part));
    if (ref == nullptr) return true;
    if (!unique(*ref)) return false;
    const IniSection& s = *ref->section;
    for (const IniEntry& e : s.entries) {
      // NrOfEntries is skipped without being read.
      if (equalsLower(e.key, "nrofentries")) continue;
      // A key that is not a number in 1..count is refused.
      const auto sub = parseEdsInteger(e.key);
      if (!sub || sub->negative || sub->magnitude < 1 || sub->magnitude > count)
        return fail(EdsErrorKind::BadEntry, e.line,
                    name(s) + ": '" + std::string(e.key) + "' is not a sub-index 1.." + std::to_string(count));
      // Every entry here is read, so every entry is checked for a repeat.
      if (e.repeatLine != 0)
        return fail(EdsErrorKind::Duplicate, e.repeatLine,
                    where(s, e) + " given again (first at line " + std::to_string(e.line) + ")");
      out[sub->magnitude] = &e;
    }
    return true;
  }

  bool readShape(const IniSection& s, bool isDomain, EntryShape& shape) {
    std::optional<std::uint64_t> type;
    const IniEntry* typeEntry = nullptr;
    if (!readNumber(s, "datatype", 0xFFFF, type, &typeEntry)) return false;
    if (!type && !isDomain) return fail(EdsErrorKind::BadEntry, s.line, name(s) + " has no DataType");
    // The number is cast first and checked by isKnown next, so an unknown code is refused rather
    // than stored.
    shape.type = type ? static_cast<DataType>(*type) : DataType::Domain;
    if (!isKnown(shape.type))
      return fail(EdsErrorKind::BadEntry, typeEntry->line,
                  where(s, *typeEntry) + ": unknown DataType '" + std::string(typeEntry->value) + "'");

    const IniEntry* access = nullptr;
    if (!lookup(s, "accesstype", access)) return false;
    if (access == nullptr) return fail(EdsErrorKind::BadEntry, s.line, name(s) + " has no AccessType");
    const auto parsed = parseAccess(access->value);
    if (!parsed)
      return fail(EdsErrorKind::BadEntry, access->line,
                  where(s, *access) + ": unknown AccessType '" + std::string(access->value) + "'");
    shape.access = *parsed;

    std::optional<std::uint64_t> mappable;
    if (!readNumber(s, "pdomapping", 1, mappable)) return false;
    // readNumber's max of 1 limits PDOMapping to 0 or 1.
    shape.pdoMappable = mappable.value_or(0) != 0;

    // A DCF's ParameterValue is the configured value; DefaultValue only what the device starts with.
    const IniEntry* parameterValue = nullptr;
    const IniEntry* defaultValue = nullptr;
    // Both keys are looked up, so a repeat of either is refused even when the other one wins.
    if (!lookup(s, "parametervalue", parameterValue) || !lookup(s, "defaultvalue", defaultValue)) return false;
    shape.value = parameterValue != nullptr ? parameterValue : defaultValue;
    return true;
  }

  bool readEntry(const IniSection& s, std::uint16_t index, std::uint8_t sub, bool isDomain) {
    EntryShape shape;
    return readShape(s, isDomain, shape) && addShaped(s, index, sub, shape);
  }

  bool addShaped(const IniSection& s, std::uint16_t index, std::uint8_t sub, const EntryShape& shape) {
    // With no value given, an empty text goes to encodeEdsValue and any error points at the
    // section header. nodeId_ is passed through to the encoder; value_ is scratch reused for every
    // entry and handed on to addEntry.
    const std::string_view text = shape.value != nullptr ? shape.value->value : std::string_view{};
    const std::size_t line = shape.value != nullptr ? shape.value->line : s.line;
    if (const auto why = encodeEdsValue(shape.type, text, nodeId_, value_))
      return fail(EdsErrorKind::BadValue, line, (shape.value ? where(s, *shape.value) : name(s)) + ": " + *why);
    return addEntry(line, index, sub, shape.type, shape.access, value_, shape.pdoMappable);
  }

  bool addEntry(std::size_t line, std::uint16_t index, std::uint8_t sub, DataType type, Access access,
                const std::vector<std::uint8_t>& value, bool pdoMappable) {
    // Both caps are checked before adding. The dictionary never goes past kEdsMaxSubObjects
    // entries, and the byte total is checked with the new value already counted.
    if (device_.dictionary.size() >= kEdsMaxSubObjects)
      return fail(EdsErrorKind::TooLarge, line, "more than " + std::to_string(kEdsMaxSubObjects) + " sub-objects");
    valueBytes_ += value.size();
    if (valueBytes_ > kEdsMaxValueBytes)
      return fail(EdsErrorKind::TooLarge, line, "values exceed " + std::to_string(kEdsMaxValueBytes) + " bytes in all");
    device_.dictionary.add(index, sub, type, access, value, pdoMappable);
    return true;
  }

  void collectPdos() {
    const ObjectDictionary& od = device_.dictionary;
    // Looks at all 512 pairs: RPDO n+1 uses 0x1400+n and 0x1600+n, and TPDO n+1 uses 0x1800+n and
    // 0x1A00+n. Only pairs for which readPdoConfig returns a configuration are kept, numbered from
    // 1 in ascending order.
    for (std::uint16_t n = 0; n < 512; ++n) {
      if (auto c = readPdoConfig(od, static_cast<std::uint16_t>(0x1400 + n), static_cast<std::uint16_t>(0x1600 + n)))
        device_.rpdos.push_back({static_cast<std::uint16_t>(n + 1), std::move(*c)});
      if (auto c = readPdoConfig(od, static_cast<std::uint16_t>(0x1800 + n), static_cast<std::uint16_t>(0x1A00 + n)))
        device_.tpdos.push_back({static_cast<std::uint16_t>(n + 1), std::move(*c)});
    }
  }

  const IniFile& file_;
  const std::uint8_t nodeId_;
  // One slot for each Named value: the first section of that name, and the line of a repeat.
  std::array<SectionRef, static_cast<std::size_t>(Named::Count)> named_{};
  std::vector<ObjectSection> objects_;  // sorted by partKey: an object's sub-sections are adjacent, in order
  // One flag for each 16-bit index, set by listObjects.
  std::vector<bool> listed_ = std::vector<bool>(0x10000, false);
  EdsDevice device_;
  std::vector<std::uint8_t> value_;  // scratch for the entry being encoded
  // Running sum of encoded value sizes over all entries, checked against kEdsMaxValueBytes.
  std::size_t valueBytes_ = 0;
  std::optional<EdsError> error_;
};

}  // namespace

EdsResult parseEds(std::string_view text, std::uint8_t nodeId) {
  // The size cap is checked before any parsing. parseIni then applies its own caps on line length
  // and section count.
  if (text.size() > kEdsMaxFileBytes)
    return EdsError{EdsErrorKind::TooLarge, 0, "file larger than " + std::to_string(kEdsMaxFileBytes) + " bytes"};
  IniFile file;
  if (auto error = parseIni(text, {kEdsMaxLineLength, kEdsMaxSections}, file)) return std::move(*error);
  return EdsReader(file, nodeId).read();
}

EdsResult loadEds(const std::filesystem::path& path, std::uint8_t nodeId) {
  const auto unreadable = [&path](const std::string& why) {
    return EdsError{EdsErrorKind::FileUnreadable, 0, "cannot read " + path.string() + ": " + why};
  };
  std::error_code ec;
  // The error_code form does not throw. A failed status gives its message; anything else that is
  // not a regular file, a directory say, gives "not a regular file".
  if (!std::filesystem::is_regular_file(path, ec)) return unreadable(ec ? ec.message() : "not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable("cannot open");
  // Read one byte past the cap, so a file that grew since it was looked at is still refused. The buffer is
  // not cleared first: only what is read is looked at.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kEdsMaxFileBytes + 1);
  // Asks for kEdsMaxFileBytes + 1 bytes. Reaching end of file first sets failbit, not badbit, so
  // only bad() means a read error, and gcount() gives how many bytes arrived.
  in.read(buffer.get(), static_cast<std::streamsize>(kEdsMaxFileBytes + 1));
  if (in.bad()) return unreadable("read error");
  const std::string_view text(buffer.get(), static_cast<std::size_t>(in.gcount()));
  // With a cap of N bytes, a file of N bytes reads N and passes; one of N + 1 or more reads N + 1
  // and is refused here.
  if (text.size() > kEdsMaxFileBytes)
    return EdsError{EdsErrorKind::TooLarge, 0,
                    path.string() + " is larger than " + std::to_string(kEdsMaxFileBytes) + " bytes"};
  return parseEds(text, nodeId);
}

}  // namespace ostrel::canopen
