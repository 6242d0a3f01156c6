/*
 * Finds a free loopback TCP port by binding a socket that never listens to port 0 and reading back
 * the port the kernel chose; the socket is closed before returning, so nothing holds the port
 * afterwards.
 */
#include "can/qt/tests/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::can::test {

std::uint16_t freeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0: the kernel picks one that is free.
  const bool ok = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(s);
  return ok ? ntohs(address.sin_port) : 0;
}

}  // namespace ostrel::can::test
