// replay.h - one replay tick of the accepted tune, from the timer service.
//
// Every `speed` ticks the replay reads the next line record of the current
// pattern and plays its channel entries; on every tick it advances the
// running effects.  After line 63 it moves on in the order list.  All sound
// goes out through opl_write.
#pragma once

#include <cstdint>

// The nine FM channels.
constexpr uint8_t ChannelCount = 9;
// Lines in a pattern.
constexpr uint8_t PatternLines = 64;
// Top of the linear pitch scale: block 7, frequency number 685.
constexpr uint16_t MaxPitch = 2751;

// Order-list position of the entry whose pattern is playing.  The timer
// service reads it after every replay tick and may rewrite it (the music
// loop); a written value takes effect at the next order advance.
extern uint16_t order_index;

// Per-channel state, one entry per channel 0..8.
extern uint8_t carrier_level[ChannelCount];      // copy of the carrier's 40h register
extern uint8_t freq_low[ChannelCount];           // copy of A0h + channel
extern uint8_t freq_high[ChannelCount];          // copy of B0h + channel
extern uint8_t toneporta_speed[ChannelCount];    // step per tick (a signed byte); 1 at load
extern uint16_t toneporta_target[ChannelCount];  // target linear pitch
extern uint8_t toneporta_on[ChannelCount];       // tone portamento runs this line
extern int8_t slide_step[ChannelCount];          // pitch change per tick this line
extern int8_t volume_slide[ChannelCount];        // volume change per tick; > 0 is quieter

// Plays one tick: every speed ticks the next line, and on every tick the
// running effects.  Does nothing before a tune has been accepted.
void replay_tick();

// The channel's linear pitch: block * 344 + frequency number - 342, modulo
// 65536.
uint16_t get_pitch(uint8_t channel);
// Writes the linear pitch p (clamped to 0..2751, a value above 32767 taken as
// below 0) as block and frequency number: B0h first, then A0h; the key-on
// bit keeps its state.
void set_pitch(uint8_t channel, uint16_t p);
// Sets the carrier's attenuation to 63 - volume (volume above 63 is 63),
// keeping the key scale level bits.
void set_volume(uint8_t channel, uint8_t volume);
// Writes instrument number (1..31) into the channel's eleven registers, when
// the tune defines it.
void load_instrument(uint8_t channel, uint8_t number);
