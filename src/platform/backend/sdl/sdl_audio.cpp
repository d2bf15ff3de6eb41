/*
 * Plays one square wave at a time through an SDL callback on the audio thread, which picks up the
 * frequency from an atomic. The device is opened by the first tone that is not 0, and a failure is
 * remembered until sdl_audio_close. Silence pauses the device and notes the time; calls to
 * sdl_audio_idle then close it after three seconds.
 */
#include "platform/backend/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>

namespace {

constexpr int SAMPLE_RATE = 44100;
// Loud enough to hear, well short of the full range.
constexpr int16_t AMPLITUDE = 4000;

constexpr auto CLOSE_AFTER_SILENCE = std::chrono::seconds(3);

SDL_AudioDeviceID device = 0;
bool open_failed = false;
std::chrono::steady_clock::time_point silent_since;
std::atomic<unsigned> tone_frequency{0};
int sample_rate = SAMPLE_RATE;
// Position in the wave, in 1/sample_rate of a cycle; read by the audio thread only.
uint64_t phase = 0;

void fill_square_wave(void*, Uint8* stream, int length) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int count = length / static_cast<int>(sizeof(int16_t));
  const unsigned frequency = tone_frequency.load(std::memory_order_relaxed);
  // A wave needs at least two samples a cycle: at a rate of 44100, 22050 still sounds and 22051 is
  // silent.
  if (frequency == 0 || frequency * 2 > static_cast<unsigned>(sample_rate)) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    return;
  }
  for (int i = 0; i < count; ++i) {
    // At 441 Hz and a rate of 44100 the phase wraps every 100 samples, 50 high and 50 low. It
    // carries over between calls, so the wave runs on across buffers.
    phase = (phase + frequency) % static_cast<uint64_t>(sample_rate);
    out[i] = phase * 2 < static_cast<uint64_t>(sample_rate) ? AMPLITUDE : -AMPLITUDE;
  }
}

void open_device() {
  if (device != 0 || open_failed) return;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_failed = true;
    return;
  }
  SDL_AudioSpec want = {};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = fill_square_wave;
  SDL_AudioSpec have = {};
  // Only the rate may differ from the request, so the callback can rely on 16-bit mono.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    // No sound device: the speaker stays silent for the rest of the run.
    open_failed = true;
    return;
  }
  // SDL opens devices paused, so the rate is set before the callback first uses it.
  sample_rate = have.freq > 0 ? have.freq : SAMPLE_RATE;
}

}  // namespace

void sdl_audio_close() {
  if (device != 0) SDL_CloseAudioDevice(device);
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device = 0;
  open_failed = false;
  tone_frequency = 0;
}

void sdl_audio_tone(unsigned frequency) {
  if (frequency != 0) open_device();
  tone_frequency.store(frequency, std::memory_order_relaxed);
  if (device == 0) return;
  SDL_PauseAudioDevice(device, frequency == 0 ? 1 : 0);
  if (frequency == 0) silent_since = std::chrono::steady_clock::now();
}

void sdl_audio_idle() {
  if (device == 0 || tone_frequency.load(std::memory_order_relaxed) != 0) return;
  if (std::chrono::steady_clock::now() - silent_since < CLOSE_AFTER_SILENCE) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  // Opened again at the next tone.
}
