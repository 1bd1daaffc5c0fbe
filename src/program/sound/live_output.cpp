// live_output.cpp - the audio device, its callback and the fallback.
#include "program/sound/live_output.h"

#include <chrono>
#include <cstdio>

#include "devices/pc/pc.h"
#include "machines/linux/machine.h"

#ifdef LUMO_HAVE_SDL2
#include <SDL.h>
#endif

namespace audio {
namespace {

// Samples the device is asked to buffer at 48 kHz: 512 (10.7 ms).
constexpr uint16_t DeviceBuffer = 512;
// Silence from the device for this long after start counts as a failure.
constexpr int64_t DeviceTimeoutNs = 500'000'000;
// Chip samples generated per step when no tick falls sooner.
constexpr std::size_t ChipChunk = 128;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LiveOutput::~LiveOutput() { close(); }

void LiveOutput::set_volume(int percent) {
  std::lock_guard<std::mutex> g(card_lock_);
  gain_.percent = percent;
}

uint64_t LiveOutput::clipped() {
  std::lock_guard<std::mutex> g(card_lock_);
  return gain_.clipped;
}

// Once hold returns, no callback is under way: none raises a tick after it.
void LiveOutput::hold() {
  playing_ = false;
  held_ = true;
#ifdef LUMO_HAVE_SDL2
  if (device_) {
    SDL_LockAudioDevice(device_);
    SDL_UnlockAudioDevice(device_);
  }
#endif
}
void LiveOutput::play() { playing_ = true; }

void LiveOutput::begin_catch_up(const SoundCard::State* snapshot, int64_t snapshot_pass) {
  std::lock_guard<std::mutex> g(card_lock_);
  card_.reset();
  card_.set_sink([](void*, const int16_t*, std::size_t) {}, nullptr);  // generated and dropped
  resampler_.reset();
  catching_up_ = true;
  snapshot_ = snapshot;
  snapshot_pass_ = snapshot ? snapshot_pass : -1;
  pc::set_tick_hook([this](uint32_t divisor) { catch_up_tick(divisor); });
}

void LiveOutput::end_catch_up() {
  pc::set_tick_hook(nullptr);
  std::lock_guard<std::mutex> g(card_lock_);
  card_.set_sink(nullptr, nullptr);
  catching_up_ = false;
  snapshot_ = nullptr;
}

// A tick of the seek's virtual run (the emulated PC's tick hook, on the CPU
// thread): ignored before the snapshot's pass, the snapshot taken at it.
void LiveOutput::catch_up_tick(uint32_t divisor) {
  std::lock_guard<std::mutex> g(card_lock_);
  if (snapshot_) {
    if (!pc::timer_running() || pc::current_pass() < snapshot_pass_) return;
    card_.restore(*snapshot_);
    snapshot_ = nullptr;
  }
  card_.fast_forward(divisor);
}

uint64_t LiveOutput::chip_samples() {
  std::lock_guard<std::mutex> g(card_lock_);
  return card_.generated();
}

#ifdef LUMO_HAVE_SDL2

bool output_device_names(std::vector<std::string>& names, std::string& error) {
  names.clear();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.push_back(name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

namespace {

// True when SDL (its audio part started) lists an output device of that
// name.  Some drivers open any name at all as their one device, so the
// name is checked against the list first.
bool listed(const std::string& name) {
  int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i)
    if (const char* listed_name = SDL_GetAudioDeviceName(i, 0); listed_name && name == listed_name)
      return true;
  return false;
}

}  // namespace

bool LiveOutput::open(const std::string& device, std::string& error) {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  if (!device.empty() && !listed(device)) {
    error = "no sound: no audio output device is named '" + device + "'";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = int(wanted_rate_);
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = DeviceBuffer;
  want.callback = &LiveOutput::callback;
  want.userdata = this;
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want,
                                             &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    error = std::string("no sound: ") + (device.empty() ? "" : "cannot open '" + device + "': ") +
            SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_name_ = device;
#if SDL_VERSION_ATLEAST(2, 24, 0)
  char* default_name = nullptr;
  SDL_AudioSpec default_spec;
  if (device.empty() && SDL_GetDefaultAudioInfo(&default_name, &default_spec, 0) == 0 &&
      default_name) {
    device_name_ = default_name;
    SDL_free(default_name);
  }
#endif
  if (device_name_.empty()) device_name_ = "the default device";
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "";
  device_rate_ = uint32_t(have.freq);
  buffer_frames_ = have.samples;
  converting_ = device_rate_ != opl2::SampleRate;
  if (converting_ && !resampler_.open(
                         opl2::SampleRate, device_rate_, LiveQuality,
                         [this](float* b, std::size_t max) { return fill_chip(b, max); }, error)) {
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(card_lock_);
    card_.reset();
  }
  device_ = id;
  pc::set_opl_write_hook([this](uint8_t reg, uint8_t value) { on_write(reg, value); });
  return true;
}

void LiveOutput::start() {
  if (!device_ || started_) return;
  started_ = true;
  started_ns_ = now_ns();
  last_callback_ns_ = 0;
  SDL_PauseAudioDevice(device_, 0);
}

void LiveOutput::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    pc::set_opl_write_hook(nullptr);
  }
  resampler_.close();
  if (fallback_thread_) {
    machine::stop_timer_thread();
    fallback_thread_ = false;
  }
  started_ = false;
}

#else  // no SDL2 in this build

bool output_device_names(std::vector<std::string>& names, std::string& error) {
  names.clear();
  error = "no sound: this build has no SDL2";
  return false;
}

bool LiveOutput::open(const std::string&, std::string& error) {
  error = "no sound: this build has no SDL2";
  return false;
}
void LiveOutput::start() {}
void LiveOutput::close() {
  if (fallback_thread_) machine::stop_timer_thread();
  fallback_thread_ = false;
}

#endif

bool LiveOutput::poll() {
  if (failed_.load()) return false;
  if (!started_) return true;
  int64_t last = last_callback_ns_.load();
  int64_t since = now_ns() - (last ? last : started_ns_.load());
  if (since < DeviceTimeoutNs) return true;
  failed_ = true;  // the callback, should it come back, now only plays silence
  std::fprintf(stderr, "lumotuuri: the sound device stopped; the show goes on without sound\n");
  machine::start_timer_thread();
  fallback_thread_ = true;
  return false;
}

double LiveOutput::load() const {
  int64_t start = started_ns_.load();
  if (!start) return 0;
  int64_t elapsed = now_ns() - start;
  return elapsed > 0 ? double(busy_ns_.load()) / double(elapsed) : 0;
}

double LiveOutput::latency_ms() const {
  if (!device_rate_) return 0;
  // The device's buffer and one more that SDL keeps in flight, plus a
  // bound on the converter's look-ahead: the chip, and so the ticks, run
  // that far ahead of the samples that leave the converter (its output
  // itself is aligned with its input, as the live test measures).  The
  // medium converter pulls about 115 input samples ahead, and the chip
  // fills in pieces of up to 128: 5 ms at most.
  return 2000.0 * buffer_frames_ / device_rate_ + 5.0;
}

void LiveOutput::callback(void* self, uint8_t* stream, int bytes) {
  auto* out = reinterpret_cast<float*>(stream);
  static_cast<LiveOutput*>(self)->fill_device(out, std::size_t(bytes) / sizeof(float));
}

// One device buffer: the underrun estimate, then the samples.
void LiveOutput::fill_device(float* out, std::size_t frames) {
  int64_t begin = now_ns();
  last_callback_ns_ = begin;
  if (failed_.load()) {
    for (std::size_t i = 0; i < frames; ++i) out[i] = 0;
    return;
  }
  if (first_callback_ns_ == 0) first_callback_ns_ = begin;
  double played = double(begin - first_callback_ns_) * 1e-9 * device_rate_;
  if (played > double(frames_delivered_ + 2 * frames)) {  // the device ran dry meanwhile
    underruns_.fetch_add(1);
    first_callback_ns_ = begin;
    frames_delivered_ = 0;
  }
  // The first buffer played after a hold, however soon the play came (a
  // callback may never have seen the hold on a loaded machine).
  bool playing = playing_.load();
  if (playing && held_.exchange(false)) play_start_ = frames_total_.load();
  if (!playing) {
    for (std::size_t i = 0; i < frames; ++i) out[i] = 0;
  } else if (converting_) {
    resampler_.read(out, frames);
  } else {
    for (std::size_t done = 0; done < frames;) done += fill_chip(out + done, frames - done);
  }
  frames_delivered_ += frames;
  frames_total_.fetch_add(frames);
  busy_ns_.fetch_add(now_ns() - begin);
}

// Input for the converter: the card's samples up to the next tick (or a
// chunk), raising IRQ 0 whenever the card reaches the sample where a timer
// period ends.  The card's lock is not held while the handler runs: its
// writes take it themselves.
std::size_t LiveOutput::fill_chip(float* buffer, std::size_t max) {
  for (;;) {
    std::size_t n;
    {
      std::lock_guard<std::mutex> g(card_lock_);
      uint64_t tick_at = card_.next_tick_sample(pc::timer_divisor());
      uint64_t ahead = tick_at > card_.generated() ? tick_at - card_.generated() : 0;
      n = std::size_t(ahead < max ? ahead : max);
      if (n > ChipChunk) n = ChipChunk;
      if (n > 0) {
        int16_t s[ChipChunk];
        card_.generate(s, n);
        gain_.run(s, n);
        for (std::size_t i = 0; i < n; ++i) buffer[i] = float(s[i]) * (1.0f / 32768.0f);
      } else {
        card_.tick(pc::timer_divisor());
      }
    }
    if (n > 0) return n;
    ticks_.fetch_add(1);
    machine::raise_timer_interrupt();
  }
}

void LiveOutput::on_write(uint8_t reg, uint8_t value) {
  std::lock_guard<std::mutex> g(card_lock_);
  if (catching_up_ && snapshot_) return;  // the snapshot holds what it did
  card_.write(reg, value);
}

}  // namespace audio
