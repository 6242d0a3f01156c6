#pragma once
// What a node's EDS file tells the master about it: the PDOs to follow and its EMCY COB-ID.

#include <cstdint>
#include <filesystem>

#include "platform/ostrel/Master.h"
#include "platform/ostrel/ResultCode.h"

namespace ostrel::library {

// Reads the file (with $NODEID as nodeId) into setup's pdos and emcyCobId: every valid PDO (COB-ID
// bit 31 clear, an 11-bit CAN-ID a PDO may use, at most 64 mapped bits), receive PDOs first; the
// COB-ID of object 0x1014 when it is valid, else 0x80 + node ID. EdsMissing when the file cannot
// be read, EdsInvalid when it is not a valid EDS; either way the reason (with the line, where the
// fault has one) is written to standard error as an "ostrel.library:" warning.
ResultCode readEdsSetup(const std::filesystem::path& path, std::uint8_t nodeId, NodeSetup& setup);

}  // namespace ostrel::library
