/*
 * Turns a node's EDS file into the master's setup for it. loadEds reads the file for the node ID;
 * a failure is logged through warnRefused and returned as EdsMissing or EdsInvalid, leaving setup
 * as it was. On success, addPdos fills setup.pdos with the receive PDOs and then the transmit
 * PDOs, and emcyCobId picks the EMCY COB-ID.
 */
#include "platform/ostrel/EdsSetup.h"

#include "log/Categories.h"
#include "platform/ostrel/LastError.h"

#include "canopen/Eds.h"
#include "canopen/EmcyProducer.h"
#include "platform/ostrel/PdoBytes.h"

namespace ostrel::library {

namespace {

void addPdos(const std::vector<canopen::EdsPdo>& pdos, PdoDirection direction, std::vector<PdoDeclaration>& out) {
  for (const canopen::EdsPdo& pdo : pdos) {
    const auto bytes = pdoBytes(pdo.config.mappedBits());
    // A PDO that is invalid, has a refused COB-ID or has no byte count for its mapped bits is
    // skipped without a warning.
    if (!pdo.config.valid() || canopen::checkPdoCobId(pdo.config.cobId) != canopen::SdoAbort::None || !bytes) continue;
    out.push_back({.direction = direction, .cobId = pdo.config.canId(), .mappedBytes = *bytes});
  }
}

std::uint16_t emcyCobId(const canopen::ObjectDictionary& od, std::uint8_t nodeId) {
  constexpr std::uint32_t kInvalid = 0x80000000;
  const auto cobId = od.getUnsigned(0x1014, 0);
  // A missing entry, or one with bit 31 set, falls back to the node's default.
  if (cobId && (*cobId & kInvalid) == 0) return static_cast<std::uint16_t>(*cobId & can::kMaxId);
  return canopen::defaultEmcyCobId(nodeId);
}

// The reader's reason goes out in the protocol's category (the C operations return only the code), with
// the file's path unless the reason names it already.
void warnRefused(const std::filesystem::path& path, const std::string& reason) {
  // A path a.eds with the reason "bad line" gives "Ostrel_NodeAddWithEds: a.eds: bad line".
  const std::string where = reason.find(path.string()) == std::string::npos ? path.string() + ": " : "";
  explainFailure(lcCanopen, "Ostrel_NodeAddWithEds: " + where + reason);
}

}  // namespace

ResultCode readEdsSetup(const std::filesystem::path& path, std::uint8_t nodeId, NodeSetup& setup) {
  canopen::EdsResult eds = canopen::loadEds(path, nodeId);
  if (!eds.ok()) {
    warnRefused(path, eds.error().message);
    return eds.error().kind == canopen::EdsErrorKind::FileUnreadable ? ResultCode::EdsMissing : ResultCode::EdsInvalid;
  }
  setup.pdos.clear();
  addPdos(eds.device().rpdos, PdoDirection::Receive, setup.pdos);
  addPdos(eds.device().tpdos, PdoDirection::Transmit, setup.pdos);
  setup.emcyCobId = emcyCobId(eds.device().dictionary, nodeId);
  return ResultCode::Ok;
}

}  // namespace ostrel::library
