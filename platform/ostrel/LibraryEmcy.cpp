// The C operations on the EMCY messages of a slot's nodes.
#include <algorithm>

#include "ostrel/Ostrel.h"
#include "platform/ostrel/Operation.h"

using namespace ostrel::library;

extern "C" {

// The change goes through onEngine, while the getter below only reads through view.
uint16_t Ostrel_EmcyIdSet(uint8_t slot, uint8_t nodeId, uint16_t cobId, uint8_t mode) {
  return onSlot(slot, {check::mode(mode), check::node(nodeId), check::cobId(cobId)}, [&](RunningSlot& s) {
    return s.onEngine([&](Master& master, DeviceSide*) { return master.setEmcyCobId(nodeId, cobId); });
  });
}

uint16_t Ostrel_EmcyIdGet(uint8_t slot, uint8_t nodeId, uint16_t* cobId, uint8_t mode) {
  return onSlot(slot, {check::mode(mode), check::node(nodeId), check::given(cobId)}, [&](RunningSlot& s) {
    return s.view([&](Master& master) { return master.emcyCobId(nodeId, *cobId); });
  });
}

// On a failed take the function returns the error and leaves both outputs unwritten.
uint16_t Ostrel_EmcyRead(uint8_t slot, uint8_t nodeId, uint8_t* arrivedSinceLastRead, uint8_t* data, uint8_t mode) {
  return onSlot(slot, {check::mode(mode), check::node(nodeId), check::given(arrivedSinceLastRead), check::given(data)},
                [&](RunningSlot& s) {
                  Master::EmcyRecord record;
                  const ResultCode r = s.view([&](Master& master) { return master.takeEmcy(nodeId, record); });
                  if (r != ResultCode::Ok) return r;
                  // The whole of record.data is copied, so the caller's buffer needs room for that
                  // full size, not only the bytes the message used.
                  std::copy(record.data.begin(), record.data.end(), data);
                  *arrivedSinceLastRead = record.arrivedSinceRead;
                  return ResultCode::Ok;
                });
}

}  // extern "C"
