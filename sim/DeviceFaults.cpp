/*
 * Names an emergency code for a reader: four known codes by their meaning, any other by the class
 * in its top four bits.
 */
#include "sim/DeviceFaults.h"

namespace ostrel::sim {

std::string_view describeEmcy(std::uint16_t code) {
  switch (code) {
    case canopen::emcy::kErrorReset: return "error reset";
    case fault::kOutputOverload: return "output overload";
    case canopen::emcy::kPdoLength: return "PDO not processed: length error";
    case canopen::emcy::kRpdoTimeout: return "RPDO timeout";
    default: break;
  }
  switch (code >> 12) {
    case 0x1: return "generic error";
    case 0x2: return "current";
    case 0x3: return "voltage";
    case 0x4: return "temperature";
    case 0x5: return "device hardware";
    case 0x6: return "device software";
    case 0x7: return "additional modules";
    case 0x8: return "monitoring";
    case 0x9: return "external error";
    // Example: 0xFF00 has high byte 0xFF and reads "device specific", while 0xF000 reads
    // "additional functions".
    case 0xF: return (code >> 8) == 0xFF ? "device specific" : "additional functions";
    default: return "error";
  }
}

}  // namespace ostrel::sim
