// ostrel-sim: the console's simulated CANopen network as a process of its own, on a Qt CAN device
// (so that programs in other processes, or on other machines, can talk to it) or on a private
// simulated bus. It prints what happens on the devices until it is interrupted, or until the
// trace it plays is over.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "can/SimulatedBus.h"
#include "can/TraceFile.h"
#include "log/Categories.h"
#include "platform/ostrel/FrameTrace.h"
#include "platform/ostrel/SlotBinding.h"
#include "platform/ostrel/SlotConfig.h"
#include "platform/ostrel/TracedBus.h"
#include "runtime/ThreadedHost.h"
#include "sim/BusBridge.h"
#include "sim/SimulatedNetwork.h"
#include "sim/TracePlayer.h"
#ifdef OSTREL_HAVE_QT
#include "can/qt/QtCanBus.h"
#endif

namespace {

using namespace ostrel;

constexpr const char* kUsage = R"(usage: ostrel-sim [--slot N[=BINDING]] [options]

Runs the simulated CANopen network: CiA 401 I/O devices at node IDs 1-4, described by
share/eds/ostrel_io401.eds. With --slot the devices join the bus that slot N (0-7) of the
programs is bound to: BINDING, else OSTREL_SLOTN, else $XDG_CONFIG_HOME/ostrel/slots.conf, else
/etc/ostrel/slots.conf, else sim. A binding is a Qt CAN device plugin:interface
(virtualcan:can0, socketcan:can0, virtualcan:tcp://127.0.0.1:40001/can0, ...), sim (a private
simulated bus) or sim:untimed (the same without bit timing). Without --slot the devices run on
a private simulated bus. The first process on a virtualcan bus hosts its server.

options:
  --slot N[=BINDING]  the bus to join, as the programs' --slot N=BINDING binds slot N; a bare
                 plugin:interface after the options (the older form) joins that device too
  --rate KBIT    bit rate (10..1000) where the device lets it be set, and of the private bus (default 125)
  --nodes LIST   node IDs of the devices, comma-separated (default 1,2,3,4)
  --plant        also run a plant master: NMT start, SYNC every 100 ms, outputs every second
  --remote ID    also run a remote master exercising the device with node ID ID
  --replay FILE  play the frame trace FILE (a candump log or pcapng file, as OSTREL_TRACE writes
                 them) onto the bus once, at its recorded pace, then end; no devices run unless
                 --nodes is given too
  --loop         play the trace again each time it is over, until interrupted
  --speed X      play the trace X times as fast (0.5, 2, 10, ...; default 1)
  --interfaces   list the Qt CAN plugins installed and the interfaces each can see, then end
  --help         this text

OSTREL_TRACE=FILE records every frame on the bus, as it does for the programs' slots.

Provoke an EMCY: write 0x6200 sub 1 = 0xFF and sub 2 = 0xFF (all outputs on) to a device.
)";

struct Options {
  std::string device;     // a Qt CAN device; empty for the private simulated bus
  bool untimed = false;   // the private bus without its bit-timing model
  std::string boundBy;    // which slot's binding it is, and who gave it; empty without --slot
  std::uint8_t slot = 0;  // the slot whose bus it joins: the interface its trace names
  std::uint32_t rate_kbit = 125;
  std::vector<std::uint8_t> nodes{1, 2, 3, 4};
  bool plant = false;
  std::optional<std::uint8_t> remote;
  std::string replay;
  bool loop = false;
  double speed = 1;
  bool speedGiven = false;
  bool nodesGiven = false;
};

std::optional<std::uint32_t> number(const char* text, std::uint32_t max) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value > max) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::vector<std::uint8_t>> nodeList(const std::string& text) {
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

// --slot N[=BINDING]: the bus slot N of the programs would be on, from the same sources in the
// same order (SlotConfig.h). Empty when ostrel-sim can join it, else why not.
std::string joinSlot(const std::string& value, Options& o) {
  const library::SlotArgument argument = library::parseSlotArgument(value);
  if (!argument.slot) return "--slot " + value + ": " + argument.error;
  const library::SlotChoice choice = library::chooseSlotBinding(*argument.slot, argument.binding);
  // An error from the command line names itself; one from a file or the environment is said after the option.
  if (!choice.bound()) return choice.source == "--slot" ? choice.error : "--slot " + value + ": " + choice.error;
  o.boundBy = "slot " + std::to_string(*argument.slot) + ", bound by " + choice.source;
  o.slot = static_cast<std::uint8_t>(*argument.slot);
  if (library::isReplayBinding(choice.binding))
    return "--slot " + value + ": " + choice.binding + " (" + choice.source +
           ") is a trace, not a bus to join; play it onto a bus with --replay FILE";
  if (choice.binding == "sim:untimed") {
    o.untimed = true;
  } else if (choice.binding != "sim") {
    if (choice.binding.find(':') == std::string::npos)
      return "--slot " + value + ": '" + choice.binding + "' (" + choice.source +
             ") is not sim, sim:untimed or plugin:interface";
    o.device = choice.binding;
  }
  return {};
}

// nullopt after printing why (or the usage).
std::optional<Options> parse(int argc, char** argv, int& exitCode) {
  Options o;
  std::optional<std::string> slot;
  const auto bad = [&](const std::string& why) {
    std::fprintf(stderr, "ostrel-sim: %s\n%s", why.c_str(), kUsage);
    exitCode = 2;
    return std::nullopt;
  };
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
    if ((arg == "--slot" && next != nullptr) || arg.starts_with("--slot=")) {
      if (slot) return bad("--slot given twice: the devices join one bus");
      slot = arg == "--slot" ? argv[++i] : arg.substr(7);
    } else if (arg == "--loop") {
      o.loop = true;
    } else if (arg == "--plant") {
      o.plant = true;
    } else if (arg == "--rate" && next != nullptr && number(next, 1000) && *number(next, 1000) >= 10) {
      o.rate_kbit = *number(next, 1000);
      ++i;
    } else if (arg == "--nodes" && next != nullptr && nodeList(next)) {
      o.nodes = *nodeList(next);
      o.nodesGiven = true;
      ++i;
    } else if (arg == "--replay" && next != nullptr && *next != '\0') {
      o.replay = next;
      ++i;
    } else if (arg == "--speed" && next != nullptr) {
      const auto speed = sim::parseReplaySpeed(next);
      if (!speed) {
        std::fprintf(stderr, "ostrel-sim: --speed takes a number above 0 (0.5, 2, 10, ...), not '%s'\n", next);
        exitCode = 2;
        return std::nullopt;
      }
      o.speed = *speed;
      o.speedGiven = true;
      ++i;
    } else if (arg == "--remote" && next != nullptr && number(next, 127) && *number(next, 127) != 0) {
      o.remote = static_cast<std::uint8_t>(*number(next, 127));
      ++i;
    } else if (arg[0] != '-' && o.device.empty()) {
      o.device = arg;
    } else {
      return bad("bad argument '" + arg + "'");
    }
  }
  if (slot && !o.device.empty()) return bad("both --slot and " + o.device + ": the devices join one bus");
  if (slot) {
    if (const std::string error = joinSlot(*slot, o); !error.empty()) return bad(error);
  }
  if (o.speedGiven && o.replay.empty()) return bad("--speed is the pace of a trace: give --replay FILE too");
  if (o.loop && o.replay.empty()) return bad("--loop plays a trace again: give --replay FILE too");
  if (!o.replay.empty() && o.device.empty() && !o.nodesGiven)
    return bad(
        "--replay onto a private bus with no devices reaches nobody: give --slot N=plugin:interface or "
        "--nodes");
  if (!o.replay.empty() && !o.nodesGiven) o.nodes.clear();  // the trace alone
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

// Opens the trace to play; nullptr after saying why.
std::unique_ptr<can::TraceReader> openReplay(const std::string& path) {
  can::TraceOpening opened = can::openTraceFile(path);
  if (!opened.reader) std::fprintf(stderr, "ostrel-sim: %s\n", opened.error.c_str());
  return std::move(opened.reader);
}

// The bus as a program's slot on it records it for OSTREL_TRACE: every frame on the devices' wire,
// theirs, the player's and those bridged in from a device, heard on an endpoint of its own.
class WireTrace final : private can::BusReceiver {
 public:
  WireTrace(can::SimulatedBus& wire, std::uint8_t slot) : trace_(library::FrameTrace::fromEnvironment()) {
    if (!trace_) return;
    tap_ = wire.attach();
    traced_ = std::make_unique<library::TracedBus>(*tap_, *trace_, slot);
    traced_->setReceiver(this);
  }
  ~WireTrace() {
    if (traced_) traced_->setReceiver(nullptr);
  }
  WireTrace(const WireTrace&) = delete;
  WireTrace& operator=(const WireTrace&) = delete;

 private:
  // Recording is all it does with what it hears.
  void onFrame(const can::Frame&) override {}
  void onBusState(can::BusState) override {}

  std::shared_ptr<library::FrameTrace> trace_;
  std::unique_ptr<can::SimulatedEndpoint> tap_;
  std::unique_ptr<library::TracedBus> traced_;
};

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  const auto options = parse(argc, argv, exitCode);
  if (!options) return exitCode;

  // Signals are taken by sigwait below, in the main thread only: block them before any thread starts.
  // SIGUSR1 is the player's own, sent when the trace is over.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::unique_ptr<can::TraceReader> trace;
  if (!options->replay.empty() && !(trace = openReplay(options->replay))) return 1;

  const std::uint32_t bitrate = options->rate_kbit * 1000;
  // The devices' own wire: bit-timed when it is the only bus, untimed behind a real device.
  can::SimulatedBus wire({.bitrate_bps = options->device.empty() && !options->untimed ? bitrate : 0,
                          .clock = can::SimulatedBus::Clock::Real});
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
    const WireTrace wireTrace(wire, options->slot);
    runtime::ThreadedHost host(wire);
    sim::SimulatedNetwork network(host, {.devices = options->nodes}, printEvent);
    if (!network.error().empty()) {
      qCWarning(lcSim, "%s", network.error().c_str());
      return 1;
    }
    // Said once the devices are on the bus: another process may start talking to them now.
    const std::string bus = (options->device.empty() ? "a private simulated bus" : options->device) +
                            (options->boundBy.empty() ? "" : " (" + options->boundBy + ")");
    if (options->nodes.empty())
      print("ostrel-sim: on %s at %u kbit/s; Ctrl+C stops\n", bus.c_str(), options->rate_kbit);
    else
      print("ostrel-sim: devices %zu on %s at %u kbit/s; Ctrl+C stops\n", options->nodes.size(), bus.c_str(),
            options->rate_kbit);
    if (options->plant) network.startPlantMaster({.nodes = options->nodes});
    if (options->remote) {
      const std::uint8_t id = *options->remote;
      network.startRemoteMaster({.nodeId = id}, [id](const sim::RemoteResult& r) {
        print("%10s  remote    %s\n", "", sim::describe(r, id).c_str());
      });
    }
    std::unique_ptr<sim::TracePlayer> player;
    const std::size_t playerEngine = options->replay.empty() ? 0 : host.addEngine();
    const auto play = [&] {
      host.runOn(playerEngine, [&](canopen::Engine& engine) {
        player.reset();
        player = std::make_unique<sim::TracePlayer>(
            engine, std::move(trace), options->speed,
            [](const std::string& why) { qCWarning(lcSim, "the replay stops: %s", why.c_str()); },
            [] { kill(getpid(), SIGUSR1); });
      });
    };
    if (trace) {
      print("ostrel-sim: playing %s at speed %g\n", options->replay.c_str(), options->speed);
      play();
    }
    int signal = 0;
    while (sigwait(&stopSignals, &signal) == 0 && signal == SIGUSR1) {
      if (!options->loop) {
        print("ostrel-sim: the trace is over\n");
        break;
      }
      if (!(trace = openReplay(options->replay))) break;
      print("ostrel-sim: playing %s again\n", options->replay.c_str());
      play();
    }
    print("ostrel-sim: stopping\n");
    if (player) host.runOn(playerEngine, [&](canopen::Engine&) { player.reset(); });
  }
  bridge.reset();
  bridgePort.reset();
  external.reset();
  return 0;
}
