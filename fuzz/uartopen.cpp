// libFuzzer target for uart_Open's configuration string. The input is the string (it ends at
// its first NUL, as the C function sees it). A port that opens must be one the controller has,
// refuse a second open while it is open, and close once; the parsed configuration must read
// back as the same configuration when written in its documented form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ostrel/PlovanSDK.h"
#include "platform/plovan/Controller.h"
#include "platform/plovan/PortConfig.h"

namespace {

using namespace ostrel::plovan;

void require(bool holds, const char* what, const std::string& text) {
  if (holds) return;
  std::fprintf(stderr, "uartopen fuzz: %s: \"%s\"\n", what, text.c_str());
  std::abort();
}

// "COMn:,baud,parity,data,stop", or "" for the internal port.
std::string written(const PortConfig& c) {
  if (c.port == 0) return "";
  return "COM" + std::to_string(c.port) + ":," + std::to_string(c.baud) + "," + c.parity + "," +
         std::to_string(c.dataBits) + "," + std::to_string(c.stopBits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string configuration = text.c_str();  // what a C caller's string holds

  const auto parsed = parsePortConfig(configuration);
  if (parsed) require(parsePortConfig(written(*parsed)) == parsed, "the configuration read back", configuration);

  const std::int32_t handle = uart_Open(configuration.c_str());
  const bool known = parsed && parsed->port <= Controller::kSerialPorts;
  require((handle > 0) == known, "opened exactly the ports the controller has", configuration);
  if (handle <= 0) return 0;
  require(uart_Open(configuration.c_str()) == -1, "a port opened twice", configuration);
  require(uart_Close(handle) == 0, "an open port closed", configuration);
  require(uart_Close(handle) == -1, "a port closed twice", configuration);
  return 0;
}
