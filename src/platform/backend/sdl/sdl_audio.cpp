#include "platform/backend/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>

namespace {

constexpr int kSampleRate = 44100;
// Loud enough to hear, well short of the full range.
constexpr int16_t kAmplitude = 4000;

SDL_AudioDeviceID device = 0;
bool open_failed = false;
std::atomic<unsigned> tone_frequency{0};
int sample_rate = kSampleRate;
// Position in the wave, in 1/sample_rate of a cycle; read by the audio thread only.
uint64_t phase = 0;

void fill_square_wave(void*, Uint8* stream, int length) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int count = length / static_cast<int>(sizeof(int16_t));
  const unsigned frequency = tone_frequency.load(std::memory_order_relaxed);
  if (frequency == 0 || frequency * 2 > static_cast<unsigned>(sample_rate)) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    return;
  }
  for (int i = 0; i < count; ++i) {
    phase = (phase + frequency) % static_cast<uint64_t>(sample_rate);
    out[i] = phase * 2 < static_cast<uint64_t>(sample_rate) ? kAmplitude : -kAmplitude;
  }
}

}  // namespace

void sdl_audio_open() {
  if (device != 0 || open_failed) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_failed = true;
    return;
  }
  SDL_AudioSpec want = {};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = fill_square_wave;
  SDL_AudioSpec have = {};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    open_failed = true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  sample_rate = have.freq > 0 ? have.freq : kSampleRate;
}

void sdl_audio_close() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  device = 0;
  open_failed = false;
  tone_frequency = 0;
}

void sdl_audio_tone(unsigned frequency) {
  sdl_audio_open();
  tone_frequency.store(frequency, std::memory_order_relaxed);
  // A paused device costs nothing while the speaker is off.
  if (device != 0) SDL_PauseAudioDevice(device, frequency == 0 ? 1 : 0);
}
