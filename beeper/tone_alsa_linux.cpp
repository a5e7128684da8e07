#include "tone_alsa_linux.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "sine_samples.h"

namespace beeper {
namespace {

constexpr unsigned kLatencyUs = 100'000;  // device buffer: small enough to stop promptly

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

void Check(int result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string(what) + ": " + snd_strerror(result));
}

}  // namespace

AlsaToneOutput::AlsaToneOutput() { snd_lib_error_set_handler(IgnoreAlsaError); }

AlsaToneOutput::~AlsaToneOutput() { snd_config_update_free_global(); }

void AlsaToneOutput::PlayTone(int frequencyHz, int lengthMs) {
  const std::vector<std::int16_t> samples = SineSamples(frequencyHz, lengthMs);

  snd_pcm_t* opened = nullptr;
  // Opened non-blocking so that a device held by another program fails at
  // once instead of waiting for it to be released; writes then block.
  Check(snd_pcm_open(&opened, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK), "Cannot open sound device");
  const Pcm pcm(opened);
  Check(snd_pcm_nonblock(pcm.get(), 0), "Cannot switch sound device to blocking mode");
  Check(snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                           1 /* let ALSA resample */, kLatencyUs),
        "Cannot set up sound device");

  const std::int16_t* next = samples.data();
  auto left = static_cast<snd_pcm_uframes_t>(samples.size());
  while (left > 0) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), next, left);
    if (written < 0) {
      // An underrun or a suspend can be recovered from; anything else ends the tone.
      Check(snd_pcm_recover(pcm.get(), static_cast<int>(written), 1), "Cannot play tone");
      continue;
    }
    next += written;
    left -= static_cast<snd_pcm_uframes_t>(written);
  }
  Check(snd_pcm_drain(pcm.get()), "Cannot finish tone");
}

void AlsaToneOutput::Pause(int lengthMs) { std::this_thread::sleep_for(std::chrono::milliseconds(lengthMs)); }

}  // namespace beeper
