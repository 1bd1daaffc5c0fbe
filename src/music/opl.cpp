// opl.cpp - OPL2 register writes, the chip's clearing and its set-up.
//
// The chip sits behind two ports: the address/status port opl_port and the
// data port opl_port + 1.  Its registers are write-only; the delays that the
// chip needs after each port write are made of status-port reads alone.
#include "music/opl.h"

#include "boundary/machine.h"

uint16_t opl_port = 0x388;  // AdLib address/status port

namespace {

constexpr uint8_t AddressDelayReads = 1;  // status reads after the address
constexpr uint8_t DataDelayReads = 22;    // status reads after the data
constexpr uint8_t FirstCleared = 0x20;    // lowest register opl_reset clears
constexpr uint8_t LastCleared = 0xF5;     // highest one (last waveform register)
constexpr uint8_t TestRegister = 0x01;    // bit 5: waveform select enable
constexpr uint8_t WaveformEnable = 0x20;
constexpr uint8_t CsmRegister = 0x08;     // composite sine mode, keyboard split
constexpr uint8_t RhythmRegister = 0xBD;  // AM/vibrato depth, rhythm, drum keys

// Reads the status port count times and drops the bytes: the chip's
// settling time on real hardware.
void status_delay(uint8_t count) {
  for (uint8_t i = 0; i < count; i++) (void)port_in(opl_port);
}

}  // namespace

// Writes value into register reg: address, one status read, data, 22 status
// reads.  Touches no other state.
void opl_write(uint8_t reg, uint8_t value) {
  port_out(opl_port, reg);
  status_delay(AddressDelayReads);
  port_out(uint16_t(opl_port + 1), value);
  status_delay(DataDelayReads);
}

// Writes 0 into every register from 20h to F5h in ascending order (214
// writes); registers 01h..1Fh are left alone.  All keys go off and every
// frequency number becomes 0, so the chip is silent afterwards.
void opl_reset() {
  for (uint16_t reg = FirstCleared; reg <= LastCleared; reg++) opl_write(uint8_t(reg), 0);
}

// Clears the chip, then enables waveform selection and turns composite sine
// mode, the keyboard split, the depth bits and rhythm mode off.
void opl_setup() {
  opl_reset();
  opl_write(TestRegister, WaveformEnable);
  opl_write(CsmRegister, 0x00);
  opl_write(RhythmRegister, 0x00);
}

// The shutdown silence: exactly opl_reset, harmless when repeated.
void replay_stop() { opl_reset(); }
