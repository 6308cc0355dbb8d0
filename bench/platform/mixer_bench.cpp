// The mixer beside SDL2's own mixing, doing the same work: 32 looping voices
// of 16-bit stereo 44,100 Hz PCM, each at its own gain, mixed into one block
// of 1024 stereo frames per iteration. Throughput is in output frames
// (items); docs/performance.md keeps the ratio ours / SDL.
//
// "mixer/32_voices/ours": platform::audio::Mixer::Render (sum in 32 bits,
// gains rounded per sample, one clamp at the end).
// "mixer/32_voices/sdl": the same voices added one after another with
// SDL_MixAudioFormat at the same gains (volume 0..128), which clamps after
// each voice; the copy of each voice's loop position is ours to do.
#include "platform/audio/mixer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kVoices = 32;
constexpr std::size_t kFrames = 1024;
constexpr std::size_t kVoiceFrames = 44100;

double Gain(int voice) { return (voice + 1) / double(kVoices + 1); }

// One second of a tone per voice, a different pitch each.
std::shared_ptr<platform::audio::PcmBlock> Voice(int voice)
{
    auto block = std::make_shared<platform::audio::PcmBlock>();
    block->format = {44100, 2, 16};
    block->bytes.resize(kVoiceFrames * 4);
    for (std::size_t i = 0; i < kVoiceFrames; ++i) {
        const auto left = std::int16_t(std::lround(12000 * std::sin(0.01 * (voice + 1) * double(i))));
        const auto right = std::int16_t(-left / 2);
        std::memcpy(&block->bytes[i * 4], &left, 2);
        std::memcpy(&block->bytes[i * 4 + 2], &right, 2);
    }
    return block;
}

void MixerOurs(benchmark::State& state)
{
    platform::audio::Mixer mixer;
    for (int v = 0; v < kVoices; ++v) {
        const platform::audio::VoiceId id = mixer.AddVoice(platform::audio::MakePcmSource(Voice(v)));
        mixer.SetGains(id, Gain(v), Gain(v));
        mixer.Play(id, true);
    }
    std::vector<std::int16_t> out(kFrames * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(MixerOurs)->Name("mixer/32_voices/ours");

void MixerSdl(benchmark::State& state)
{
    std::vector<std::shared_ptr<platform::audio::PcmBlock>> voices;
    std::vector<int> volumes;
    for (int v = 0; v < kVoices; ++v) {
        voices.push_back(Voice(v));
        volumes.push_back(int(std::lround(Gain(v) * SDL_MIX_MAXVOLUME)));
    }
    std::vector<std::size_t> positions(kVoices, 0);
    std::vector<std::uint8_t> out(kFrames * 4);
    for (auto _ : state) {
        std::memset(out.data(), 0, out.size());
        for (int v = 0; v < kVoices; ++v) {
            // Up to the end of the voice, then round from its start.
            std::size_t done = 0;
            while (done < kFrames) {
                const std::size_t count = std::min(kFrames - done, kVoiceFrames - positions[v]);
                SDL_MixAudioFormat(out.data() + done * 4, voices[v]->bytes.data() + positions[v] * 4, AUDIO_S16SYS,
                                   Uint32(count * 4), volumes[v]);
                done += count;
                positions[v] = (positions[v] + count) % kVoiceFrames;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(MixerSdl)->Name("mixer/32_voices/sdl");

} // namespace
