// libFuzzer target for trace files as replay: reads them: the input is a file's bytes, pcapng when
// it begins with a section header block, else a candump log. A trace that reads must come back
// frame for frame through the pcapng writer; one that does not must say why and give no frames.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "can/CandumpLog.h"
#include "can/PcapngReader.h"
#include "can/PcapngWriter.h"

namespace {

using namespace ostrel::can;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "traces fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TraceReading read =
      bytes.starts_with(kPcapngMagic) ? parsePcapng(bytes, "input") : parseCandumpLog(bytes, "input");
  if (!read.ok()) {
    require(read.frames.empty() && read.error.starts_with("input"), "a refusal names the input and gives no frames");
    return 0;
  }
  PcapngWriter writer;
  std::string written;
  for (const RecordedFrame& r : read.frames) written += writer.frame(r.at, "slot0", r.frame);
  const TraceReading again = parsePcapng(written, "written");
  require(again.ok() && again.frames == read.frames, "the frames read back through the pcapng writer");
  return 0;
}
