#pragma once
// The four SDO client services as one value, so transfer tests can run a table of them.

#include <cstdint>
#include <span>

#include "canopen/SdoClient.h"

namespace ostrel::canopen {

enum class Service { Upload, Download, UploadBlock, DownloadBlock };

inline bool isUpload(Service s) { return s == Service::Upload || s == Service::UploadBlock; }

// Starts `service` on the client; `data` is what a download sends. False when the client is busy.
inline bool startService(SdoClient& client, Service service, std::uint16_t index, std::uint8_t sub,
                         std::span<const std::uint8_t> data, SdoClient::Done done) {
  switch (service) {
    case Service::Upload: return client.upload(index, sub, std::move(done));
    case Service::Download: return client.download(index, sub, data, std::move(done));
    case Service::UploadBlock: return client.uploadBlock(index, sub, std::move(done));
    case Service::DownloadBlock: return client.downloadBlock(index, sub, data, std::move(done));
  }
  return false;
}

}  // namespace ostrel::canopen
