// pit.cpp - channel 0 of the interval timer (see pit.h).
#include "devices/timer/pit.h"

namespace pit {

bool write(Channel0& channel, uint16_t port, uint8_t value) {
  if (port == 0x43) {
    // Bits 7-6 select the channel, 5-4 the access (0 is a counter latch,
    // which loads nothing and leaves the access as it was).
    if ((value >> 6) == 0 && ((value >> 4) & 3) != 0) {
      channel.access = (value >> 4) & 3;
      channel.expect_high = false;
    }
    return false;
  }
  if (port != 0x40) return false;
  uint32_t reload;
  if (channel.access == 3) {
    if (!channel.expect_high) {
      channel.low = value;
      channel.expect_high = true;
      return false;
    }
    channel.expect_high = false;
    reload = channel.low | uint32_t(value) << 8;
  } else if (channel.access == 1) {
    reload = value;
  } else {
    reload = uint32_t(value) << 8;
  }
  channel.divisor = reload == 0 ? StandardDivisor : reload;
  return true;
}

}  // namespace pit
