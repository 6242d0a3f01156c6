// eds.load_ms_4mb: loading an EDS file just under the reader's 4 MiB cap, from the file on disk to the
// dictionary and PDO configuration. The file is a device with thousands of manufacturer parameters, written
// the two ways tools write them: RECORDs with a section per sub-object, and CompactSubObj ARRAYs with value
// and name tables.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "canopen/Eds.h"

namespace ostrel::canopen {
namespace {

// The object's section declares SubNumber 49, counting sub0 beside these 48.
constexpr unsigned kRecordSubs = 48;  // sub-objects 1..48 of a RECORD, each in its own section
constexpr unsigned kArraySubs = 254;  // CompactSubObj of an ARRAY
// Room held free under the cap for the [ManufacturerObjects] list, which is written only after the
// sections have been sized.
constexpr std::size_t kLeftForTheList = 64 * 1024;

// Four uppercase hex digits, zero-padded: 0x2001 gives "2001" and 48 * 16 gives "0300".
std::string hex4(unsigned index) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", index);
  return text;
}

// A RECORD: a header section, a sub0 holding 48, then one section per sub n, whose default is 0x
// followed by hex4(n * 16), so sub 3 gets 0x0030.
void appendRecord(std::string& out, unsigned index) {
  const std::string name = hex4(index);
  out += "[" + name + "]\nParameterName=Parameter set " + name +
         "\nObjectType=0x9\nSubNumber=" + std::to_string(kRecordSubs + 1) + "\n";
  out += "[" + name +
         "sub0]\nParameterName=Highest sub-index supported\nDataType=0x0005\nAccessType=ro\n"
         "DefaultValue=" +
         std::to_string(kRecordSubs) + "\n";
  for (unsigned sub = 1; sub <= kRecordSubs; ++sub) {
    out += "[" + name + "sub" + std::to_string(sub) + "]\nParameterName=Setpoint " + std::to_string(sub) +
           "\nDataType=0x0007\nAccessType=rw\nDefaultValue=0x" + hex4(sub * 16) + "\nPDOMapping=1\n";
  }
}

// A CompactSubObj ARRAY of 254 entries: the Value table gives sub n the default n * 7 (sub 2 is
// 14), and the Name table names it "Channel n".
void appendArray(std::string& out, unsigned index) {
  const std::string name = hex4(index);
  out += "[" + name + "]\nParameterName=Channel table " + name +
         "\nObjectType=0x8\nDataType=0x0006\nAccessType=rw\nDefaultValue=0\nPDOMapping=1\nCompactSubObj=" +
         std::to_string(kArraySubs) + "\n";
  out += "[" + name + "Value]\nNrOfEntries=" + std::to_string(kArraySubs) + "\n";
  for (unsigned sub = 1; sub <= kArraySubs; ++sub) out += std::to_string(sub) + "=" + std::to_string(sub * 7) + "\n";
  out += "[" + name + "Name]\nNrOfEntries=" + std::to_string(kArraySubs) + "\n";
  for (unsigned sub = 1; sub <= kArraySubs; ++sub)
    out += std::to_string(sub) + "=Channel " + std::to_string(sub) + "\n";
}

// The fixed start of the file, with the mandatory objects 0x1000, 0x1001 and 0x1018.
constexpr std::string_view kHead = R"([FileInfo]
FileName=large.eds
FileVersion=1
EDSVersion=4.0

[DeviceInfo]
VendorName=Ostrel Test Devices
VendorNumber=0x4F2
ProductName=Large parameter set
ProductNumber=0x2000
RevisionNumber=1

[MandatoryObjects]
SupportedObjects=3
1=0x1000
2=0x1001
3=0x1018

[1000]
ParameterName=Device type
DataType=0x0007
AccessType=ro
DefaultValue=0

[1001]
ParameterName=Error register
DataType=0x0005
AccessType=ro

[1018]
ParameterName=Identity
ObjectType=0x9
SubNumber=2

[1018sub0]
DataType=0x0005
AccessType=ro
DefaultValue=1

[1018sub1]
DataType=0x0007
AccessType=ro
DefaultValue=0x4F2

)";

// RECORDs and ARRAYs in turn from 0x2000 until the file is just under the cap.
std::string largeEds(std::size_t& objects) {
  std::string sections;
  unsigned index = 0x2000;
  while (true) {
    std::string next;
    // Even indices get a RECORD and odd ones an ARRAY, so 0x2000 is a RECORD and 0x2001 an ARRAY.
    if (index % 2 == 0) {
      appendRecord(next, index);
    } else {
      appendArray(next, index);
    }
    // The candidate is built before it is checked, so the first one that would cross the cap is
    // dropped and the loop ends.
    if (kHead.size() + sections.size() + next.size() + kLeftForTheList > kEdsMaxFileBytes) break;
    sections += next;
    ++index;
  }
  // index stops on the rejected object, so this counts only the objects kept.
  objects = index - 0x2000;
  std::string text(kHead);
  text += "[ManufacturerObjects]\nSupportedObjects=" + std::to_string(objects) + "\n";
  // The list is numbered from 1: entry 1 names 0x2000, entry n names 0x2000 + n - 1.
  for (std::size_t n = 1; n <= objects; ++n)
    text += std::to_string(n) + "=0x" + hex4(0x2000 + static_cast<unsigned>(n - 1)) + "\n";
  return text + sections;
}

std::size_t countKeys(std::string_view text) {
  std::size_t keys = 0;
  for (std::size_t at = 0; at < text.size();) {
    // On a last line with no newline, find returns npos and the min clamps it to the text's end.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    // Only key=value lines count: section headers and blank lines are skipped.
    if (!line.empty() && line.front() != '[' && line.find('=') != std::string_view::npos) ++keys;
    at = end + 1;
  }
  return keys;
}

void BM_EdsLoad4Mb(benchmark::State& state) {
  std::size_t objects = 0;
  const std::string text = largeEds(objects);
  // The process ID in the name keeps separate processes from sharing one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("ostrel-bench-large-" + std::to_string(::getpid()) + ".eds");
  std::ofstream(file, std::ios::binary) << text;

  std::vector<double> times_ms;
  std::size_t entries = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    // Each iteration reads the whole file from disk, so file reading is part of the time.
    const EdsResult result = loadEds(file, 0x10);
    times_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    if (!result.ok()) {
      // The file is removed before the early return too, so a failed load leaves nothing behind.
      std::filesystem::remove(file);
      return state.SkipWithError(result.error().message.c_str());
    }
    entries = result.device().dictionary.size();
  }
  std::filesystem::remove(file);
  // The median of the nine load times: nth_element puts the fifth smallest at index 4.
  std::nth_element(times_ms.begin(), times_ms.begin() + static_cast<std::ptrdiff_t>(times_ms.size() / 2),
                   times_ms.end());
  state.counters["eds.load_ms_4mb"] = times_ms[times_ms.size() / 2];
  state.counters["bytes"] = static_cast<double>(text.size());
  // The keys are counted in the generated text, not in what the reader loaded.
  state.counters["keys"] = static_cast<double>(countKeys(text));
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_EdsLoad4Mb)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrel::canopen
