// pit.h - channel 0 of the 8253/8254 interval timer, as its two ports see it.
//
//   pit::Channel0 channel;                  // power-on: divisor 65536
//   if (pit::write(channel, port, value))   // a write to 40h or 43h
//     ... channel.divisor was set: the interrupt rate is now 1193182 / divisor
//
// Only what a program that sets the tick rate needs: the control word on
// 43h (for channel 0: which bytes of the reload value follow), and the
// reload value on 40h, low byte then high byte, or one of them alone.  A
// reload value of 0 counts 65536 input cycles.  Counter latches, the modes
// and the other channels are taken and ignored.  Plain data, shared by
// every machine that models the timer.
#pragma once

#include <cstdint>

namespace pit {

// The timer's input clock, in Hz: a third of the PC's 3.579545 MHz crystal.
constexpr uint32_t InputHz = 1193182;
// The divisor after power-on and after a reload value of 0: the BIOS's 18.2 Hz.
constexpr uint32_t StandardDivisor = 65536;

struct Channel0 {
  uint32_t divisor = StandardDivisor;  // input cycles between two IRQ 0 (1..65536)
  uint8_t access = 3;                  // bytes of the reload value: 1 low, 2 high, 3 low then high
  bool expect_high = false;            // access 3: the low byte has come, the high one is next
  uint8_t low = 0;                     // access 3: the low byte written
};

// Takes a write of value to port (40h or 43h; any other port is not the
// timer's and changes nothing).  True when a complete reload value has set
// channel.divisor (even to the value it had).
bool write(Channel0& channel, uint16_t port, uint8_t value);

}  // namespace pit
