// ostrel-sim: the console's simulated CANopen network as a process of its own, on a Qt CAN device
// (so that programs in other processes, or on other machines, can talk to it) or on a private
// simulated bus. It prints what happens on the devices until it is interrupted.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "can/SimulatedBus.h"
#include "log/Categories.h"
#include "sim/BusBridge.h"
#include "sim/SimulatedNetwork.h"
#ifdef OSTREL_HAVE_QT
#include "can/qt/QtCanBus.h"
#endif

namespace {

using namespace ostrel;

constexpr const char* kUsage = R"(usage: ostrel-sim [options] [plugin:interface]

Runs the simulated CANopen network: CiA 401 I/O devices at node IDs 1-4, described by
share/eds/ostrel_io401.eds. With a Qt CAN device (virtualcan:can0, socketcan:can0,
virtualcan:tcp://127.0.0.1:40001/can0, ...) the devices are on that bus; without one they run
on a private simulated bus. The first process on a virtualcan bus hosts its server.

options:
  --rate KBIT    bit rate (10..1000) where the device lets it be set, and of the private bus (default 125)
  --nodes LIST   node IDs of the devices, comma-separated (default 1,2,3,4)
  --plant        also run a plant master: NMT start, SYNC every 100 ms, outputs every second
  --remote ID    also run a remote master exercising the device with node ID ID
  --interfaces   list the Qt CAN plugins installed and the interfaces each can see, then end
  --help         this text

Provoke an EMCY: write 0x6200 sub 1 = 0xFF and sub 2 = 0xFF (all outputs on) to a device.
)";

struct Options {
  std::string device;
  std::uint32_t rate_kbit = 125;
  std::vector<std::uint8_t> nodes{1, 2, 3, 4};
  bool plant = false;
  std::optional<std::uint8_t> remote;
};

std::optional<std::uint32_t> number(const char* text, std::uint32_t max) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value > max) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::vector<std::uint8_t>> nodeList(std::string text) {
  std::vector<std::uint8_t> nodes;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto id = number(text.substr(start, comma - start).c_str(), 127);
    if (!id || *id == 0) return std::nullopt;
    if (std::find(nodes.begin(), nodes.end(), *id) != nodes.end()) return std::nullopt;  // one device per node ID
    nodes.push_back(static_cast<std::uint8_t>(*id));
    start = comma + 1;
  }
  return nodes;
}

// What a user may write as plugin:interface on this machine.
int listInterfaces() {
#ifdef OSTREL_HAVE_QT
  for (const can::QtCanBus::Plugin& plugin : can::QtCanBus::installedPlugins()) {
    std::string seen;
    for (const std::string& interface : plugin.interfaces) seen += (seen.empty() ? "" : ", ") + interface;
    if (seen.empty()) seen = plugin.error.empty() ? "no interface seen now" : "cannot tell: " + plugin.error;
    std::printf("%-12s %s\n", (plugin.name + ":").c_str(), seen.c_str());
  }
  std::printf("Bind a slot or ostrel-sim to one as plugin:interface, e.g. socketcan:can0.\n");
  return 0;
#else
  std::fprintf(stderr, "ostrel-sim: built without the Qt CAN transport\n");
  return 1;
#endif
}

// nullopt after printing why (or the usage).
std::optional<Options> parse(int argc, char** argv, int& exitCode) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      exitCode = 0;
      return std::nullopt;
    }
    if (arg == "--interfaces") {
      exitCode = listInterfaces();
      return std::nullopt;
    }
    if (arg == "--plant") {
      o.plant = true;
    } else if (arg == "--rate" && next != nullptr && number(next, 1000) && *number(next, 1000) >= 10) {
      o.rate_kbit = *number(next, 1000);
      ++i;
    } else if (arg == "--nodes" && next != nullptr && nodeList(next)) {
      o.nodes = *nodeList(next);
      ++i;
    } else if (arg == "--remote" && next != nullptr && number(next, 127) && *number(next, 127) != 0) {
      o.remote = static_cast<std::uint8_t>(*number(next, 127));
      ++i;
    } else if (arg[0] != '-' && o.device.empty()) {
      o.device = arg;
    } else {
      std::fprintf(stderr, "ostrel-sim: bad argument '%s'\n%s", arg.c_str(), kUsage);
      exitCode = 2;
      return std::nullopt;
    }
  }
  return o;
}

std::mutex printMutex;

[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
  const std::lock_guard lock(printMutex);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// One timeline for all devices: each engine keeps its own clock.
const auto started = std::chrono::steady_clock::now();

void printEvent(const sim::DeviceEvent& e) {
  const auto ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  print("%6ld.%03ld  node %3u  %s\n", ms / 1000, ms % 1000, e.nodeId, e.text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  const auto options = parse(argc, argv, exitCode);
  if (!options) return exitCode;

  // Signals are taken by sigwait below, in the main thread only: block them before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const std::uint32_t bitrate = options->rate_kbit * 1000;
  // The devices' own wire: bit-timed when it is the only bus, untimed behind a real device.
  can::SimulatedBus wire({.bitrate_bps = options->device.empty() ? bitrate : 0, .clock = can::SimulatedBus::Clock::Real});
  std::unique_ptr<can::Bus> external;
  std::unique_ptr<can::SimulatedEndpoint> bridgePort;
  std::unique_ptr<sim::BusBridge> bridge;
  if (!options->device.empty()) {
#ifdef OSTREL_HAVE_QT
    auto opened = can::QtCanBus::open({.device = options->device, .bitrate_bps = bitrate});
    if (!opened.bus) {
      qCWarning(lcCan, "%s", opened.error.c_str());  // names the device
      return 1;
    }
    external = std::move(opened.bus);
    bridgePort = wire.attach();
    bridge = std::make_unique<sim::BusBridge>(*bridgePort, *external);
#else
    std::fprintf(stderr, "ostrel-sim: built without the Qt CAN transport; run it without a device\n");
    return 1;
#endif
  }

  {
    sim::ThreadedEngineHost host(wire);
    sim::SimulatedNetwork network(host, {.devices = options->nodes}, printEvent);
    if (!network.error().empty()) {
      qCWarning(lcSim, "%s", network.error().c_str());
      return 1;
    }
    // Said once the devices are on the bus: another process may start talking to them now.
    print("ostrel-sim: devices %zu on %s at %u kbit/s; Ctrl+C stops\n", options->nodes.size(),
          options->device.empty() ? "a private simulated bus" : options->device.c_str(), options->rate_kbit);
    if (options->plant) network.startPlantMaster({.nodes = options->nodes});
    if (options->remote) {
      const std::uint8_t id = *options->remote;
      network.startRemoteMaster({.nodeId = id}, [id](const sim::RemoteResult& r) {
        print("%10s  remote    %s\n", "", sim::describe(r, id).c_str());
      });
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    print("ostrel-sim: stopping\n");
  }
  bridge.reset();
  bridgePort.reset();
  external.reset();
  return 0;
}
