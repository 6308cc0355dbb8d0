#pragma once
// Generated sounds: short tones as 16-bit mono WAVE files and a few seconds
// of music as Ogg Vorbis (libvorbisenc, a fixed stream serial number, so
// that two runs give the same bytes).
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

constexpr int32_t kSoundRate = 22050;

// Notes (Hz) played one after another, each notes_seconds long, with a short
// attack and release so that no note clicks; amplitude 0..1.
std::vector<float> melody(const std::vector<double>& notes, double note_seconds, double amplitude);

// "RIFF"/"WAVE" with a PCM "fmt " chunk and the samples as 16-bit mono.
std::string wav_file(const std::vector<float>& samples, int32_t rate = kSoundRate);

// One logical Ogg stream of Vorbis, mono; throws std::runtime_error when the
// encoder refuses.
std::string ogg_file(const std::vector<float>& samples, int32_t serial, int32_t rate = kSoundRate);

} // namespace demo
