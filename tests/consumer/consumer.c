/* A program of someone else's, built against the library's headers and libostrel.so only (by
 * `./ostrel installed` against the package, and by the suite): it starts slot 0 on the simulated
 * network, adds node 3, reads its device type (object 0x1000) and is refused an object the node
 * does not have. */
#include <stdio.h>

#include <ostrel/Ostrel.h>
#include <ostrel/PlovanSDK.h>

static int failed(const char* operation, uint16_t result) {
  fprintf(stderr, "consumer: %s returned %u\n", operation, (unsigned)result);
  return 1;
}

int main(void) {
  const int32_t port = uart_Open("");
  uint16_t result = Ostrel_MasterInit(0, port, 0, 7, 1);
  if (result != OSTREL_OK) return failed("Ostrel_MasterInit", result);
  result = Ostrel_NodeAdd(0, 3, 1, 0, 200, 1);
  if (result != OSTREL_OK) return failed("Ostrel_NodeAdd", result);
  uint8_t data[OSTREL_SDO_READ_MAX];
  uint32_t length = 0;
  result = Ostrel_SdoRead(0, 3, 0x1000, 0, &length, data, 1);
  if (result != OSTREL_OK || length != 4) return failed("Ostrel_SdoRead", result);
  printf("node 3 device type: %02X %02X %02X %02X\n", data[0], data[1], data[2], data[3]);
  result = Ostrel_SdoRead(0, 3, 0x5FFF, 0, &length, data, 1);
  if (result != OSTREL_SDO_ABORTED) return failed("Ostrel_SdoRead of a missing object", result);
  printf("node 3 object 0x5FFF: aborted with %02X%02X%02X%02X\n", data[3], data[2], data[1], data[0]);
  Ostrel_MasterShutdown(0);
  uart_Close(port);
  return 0;
}
