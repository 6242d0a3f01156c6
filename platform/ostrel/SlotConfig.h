#pragma once
// Which bus each slot is bound to, from where a user says it, first match wins:
//   1. the program's command line: --slot N=<binding> (handed to the library before MasterInit);
//   2. the environment: OSTREL_SLOT<N>=<binding>;
//   3. the user's file $XDG_CONFIG_HOME/ostrel/slots.conf (~/.config/ostrel/slots.conf);
//   4. the system's file /etc/ostrel/slots.conf;
//   5. "sim", the built-in simulated network.
// A source that is malformed for a slot leaves the slot unbound with the reason (MasterInit then
// fails) instead of falling through to the next: a typo never lands silently on "sim".
//
// The files are INI text in UTF-8 (a byte-order mark is allowed), one binding a line, '#' or ';'
// starting a comment at the start of a line or after a space or tab:
//   [slots]
//   0 = socketcan:can0                            # the bench
//   1 = virtualcan:tcp://127.0.0.1:40001/can0
// The [slots] header is optional; another section, a line without '=', a slot outside 0..7 or
// given twice, or an empty binding is malformed. A malformed line that names no slot leaves every
// slot the file does not bind unbound. So does a file that is there but unusable: a directory, a
// FIFO, a symbolic link to nothing, one that cannot be read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ostrel/SlotCount.h"

namespace ostrel::library {

// A slot's binding, or why it has none. `source` says where it came from ("--slot",
// "OSTREL_SLOT2", "/etc/ostrel/slots.conf:4", "default"), for messages.
struct SlotChoice {
  std::string binding;  // empty when unbound
  std::string error;    // why it is unbound
  std::string source;
  bool bound() const { return !binding.empty(); }

  static SlotChoice to(std::string binding, std::string source) { return {std::move(binding), {}, std::move(source)}; }
  static SlotChoice unbound(std::string error, std::string source) { return {{}, std::move(error), std::move(source)}; }
};

// What one file says of each slot; a slot it does not mention is nullopt.
struct SlotFile {
  std::array<std::optional<SlotChoice>, kSlotCount> bindings{};
  std::string fileError;  // a malformed line that names no slot: unbound slots the file does not bind
};

SlotFile parseSlotFile(std::string_view text, const std::string& name);

// A --slot option's value: "N=BINDING" binds slot N, "N" alone (where a program takes it) asks
// for slot N's binding from the other sources. slot is nullopt when the value names no slot 0..7,
// and error then says why.
struct SlotArgument {
  std::optional<std::uint8_t> slot;
  std::optional<std::string> binding;
  std::string error;
};

SlotArgument parseSlotArgument(std::string_view value);

// The two files: the user's (empty when neither XDG_CONFIG_HOME nor HOME is set) and the system's.
struct SlotFiles {
  std::string user;
  std::string system;
  static SlotFiles standard();
};

// A slot's binding from the sources above. `commandLine` is what --slot gave for it, if anything;
// the environment and the files are read on each call.
SlotChoice chooseSlotBinding(std::uint8_t slot, const std::optional<std::string>& commandLine,
                             const SlotFiles& files = SlotFiles::standard());

}  // namespace ostrel::library
