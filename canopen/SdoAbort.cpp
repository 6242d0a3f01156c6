/*
 * Maps each SdoAbort enumerator to its fixed description. The switch has one case per enumerator
 * and returns only string literals, so the returned view stays valid for the whole program.
 */
#include "canopen/SdoAbort.h"

namespace ostrel::canopen {

std::string_view describe(SdoAbort abort) {
  // With no default case, a compiler warning for unhandled enumerators can flag a code added to
  // the enum without text.
  switch (abort) {
    // None is the success value, so it gets a description that reads as no failure.
    case SdoAbort::None: return "no abort";
    case SdoAbort::ToggleBit: return "toggle bit not alternated";
    // SdoClient::onTimer reports this code when the deadline passes.
    case SdoAbort::Timeout: return "SDO protocol timed out";
    case SdoAbort::InvalidCommand: return "client/server command specifier not valid or unknown";
    case SdoAbort::InvalidBlockSize: return "invalid block size";
    case SdoAbort::InvalidSequence: return "invalid sequence number";
    case SdoAbort::CrcError: return "CRC error";
    case SdoAbort::OutOfMemory: return "out of memory";
    case SdoAbort::UnsupportedAccess: return "unsupported access to an object";
    case SdoAbort::WriteOnly: return "attempt to read a write only object";
    case SdoAbort::ReadOnly: return "attempt to write a read only object";
    case SdoAbort::NoObject: return "object does not exist in the object dictionary";
    // NotMappable, PdoLengthExceeded and ParameterIncompatible are the codes PdoMapper::compile
    // returns for a bad mapping.
    case SdoAbort::NotMappable: return "object cannot be mapped to the PDO";
    case SdoAbort::PdoLengthExceeded: return "number and length of mapped objects exceed PDO length";
    case SdoAbort::ParameterIncompatible: return "general parameter incompatibility";
    case SdoAbort::InternalIncompatible: return "general internal incompatibility in the device";
    case SdoAbort::HardwareError: return "access failed due to a hardware error";
    case SdoAbort::TypeMismatch: return "data type does not match, length of service parameter does not match";
    case SdoAbort::LengthTooHigh: return "data type does not match, length of service parameter too high";
    case SdoAbort::LengthTooLow: return "data type does not match, length of service parameter too low";
    case SdoAbort::NoSubIndex: return "sub-index does not exist";
    // Rpdo::configure uses this code for a refused COB-ID or an unknown transmission type.
    case SdoAbort::InvalidValue: return "invalid value for parameter";
    case SdoAbort::ValueTooHigh: return "value of parameter written too high";
    case SdoAbort::ValueTooLow: return "value of parameter written too low";
    case SdoAbort::MaxBelowMin: return "maximum value is less than minimum value";
    case SdoAbort::NoResource: return "resource not available: SDO connection";
    case SdoAbort::General: return "general error";
    case SdoAbort::DataNotStored: return "data cannot be transferred or stored to the application";
    case SdoAbort::LocalControl: return "data cannot be transferred or stored because of local control";
    case SdoAbort::DeviceState: return "data cannot be transferred or stored because of the present device state";
    case SdoAbort::NoDictionary:
      return "object dictionary dynamic generation failed or no object dictionary is present";
    case SdoAbort::NoData: return "no data available";
  }
  // Reached for values outside the enumerators, e.g. SdoClient casting a peer's abort frame with a
  // code this enum does not name.
  return "unknown abort code";
}

}  // namespace ostrel::canopen
