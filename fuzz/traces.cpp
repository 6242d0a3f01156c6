// libFuzzer target for trace files as replay: reads them: the input is a file's bytes, pcapng when
// it begins with a section header block, else a candump log. The reading must not depend on how
// the bytes arrive: read whole and read a few bytes at a time, a trace gives the same frames and
// the same error. A trace that reads must come back frame for frame through the pcapng writer; one
// that does not must say why and give no frames.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "can/PcapngReader.h"
#include "can/PcapngWriter.h"
#include "can/TraceFile.h"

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
  const TraceReading read = readAll(*traceReader(ByteStream::over(bytes), "input"));
  const TraceReading trickled = readAll(*traceReader(ByteStream::over(bytes, 7), "input"));
  require(trickled.frames == read.frames && trickled.error == read.error, "the same reading, however the bytes come");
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
