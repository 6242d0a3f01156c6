#pragma once
// The programs' command line: --slot N=BINDING (or --slot=N=BINDING), repeatable, binds slot N
// (0..7) to a bus for the program's Initial Master: "sim", "sim:untimed", a Qt CAN device
// "plugin:interface" such as "socketcan:can0", or "replay:FILE", a recorded trace.

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::console {

struct SlotOption {
  std::uint8_t slot = 0;
  std::string binding;
};

struct SlotOptions {
  std::vector<SlotOption> bindings;
  std::string error;  // the first argument that is wrong, and why; empty when all are good
};

// What an argument that is no --slot option means: an error once Qt has taken its own options
// out, and perhaps one of Qt's before.
enum class OtherArguments { Refused, Passed };

// The arguments after the program's name.
SlotOptions parseSlotOptions(const std::vector<std::string>& arguments,
                             OtherArguments others = OtherArguments::Refused);

}  // namespace ostrel::console
