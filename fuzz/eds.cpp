// libFuzzer target for the EDS/DCF reader: the first byte is the node ID, the rest the file's text (so corpus
// files start with a blank line: node ID 10). What parses is walked in full, so that a dangling view or a value
// of the wrong size in the result shows under the sanitizers.
#include "canopen/Eds.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ostrel::canopen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const EdsResult result = parseEds(text, data[0]);
  if (!result.ok()) {
    const EdsError& e = result.error();
    if (e.line != 0 && !e.message.starts_with("line " + std::to_string(e.line) + ": ")) __builtin_trap();
    if (e.line == 0 && e.message.starts_with("line ")) __builtin_trap();
    return 0;
  }
  const EdsDevice& device = result.device();
  std::size_t sum = 0;
  device.dictionary.forEach([&sum](std::uint16_t, std::uint8_t, const ObjectEntry& entry) {
    if (const std::size_t n = sizeOf(entry.type); n != 0 && entry.value.size() != n) __builtin_trap();
    for (const std::uint8_t byte : entry.value) sum += byte;
  });
  for (const auto* pdos : {&device.rpdos, &device.tpdos}) {
    for (const EdsPdo& pdo : *pdos) {
      if (pdo.number < 1 || pdo.number > 512 || pdo.config.mapping.size() > 64) __builtin_trap();
      sum += pdo.config.mappedBits() + pdo.config.canId();
    }
  }
  for (const auto& [index, name] : device.objectNames) sum += index + name.size();
  for (const auto& [key, name] : device.subNames) sum += key + name.size();
  sum += device.info.vendorName.size() + device.info.productName.size();
  volatile std::size_t sink = sum;
  (void)sink;
  return 0;
}
