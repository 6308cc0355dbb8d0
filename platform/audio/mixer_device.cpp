// The mixer's sound device: SDL2 audio, which calls Render from its own thread.
#include "platform/audio/mixer.h"
#include "platform/platform_log.h"

#include <SDL.h>

namespace platform::audio {

void Mixer::DeviceCallback(void* self, std::uint8_t* stream, int bytes)
{
    auto* mixer = static_cast<Mixer*>(self);
    mixer->Render(reinterpret_cast<std::int16_t*>(stream), std::size_t(bytes) / (2 * sizeof(std::int16_t)));
    mixer->m_callbacks.fetch_add(1);
}

namespace {

std::uint32_t OpenDevice(void* mixer, void (*callback)(void*, std::uint8_t*, int))
{
    SDL_AudioSpec wanted{};
    wanted.freq = int(kOutputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = callback;
    wanted.userdata = mixer;
    SDL_AudioSpec got{};
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
}

} // namespace

void Mixer::RequestDevice()
{
    if (m_use != DeviceUse::OnDemand)
        return;
    std::call_once(m_deviceOnce, [this] {
        SDL_AudioDeviceID id = 0;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            platform_log_warning << "no sound: SDL audio could not start: " << SDL_GetError() << std::endl;
        } else if ((id = OpenDevice(this, &Mixer::DeviceCallback)) == 0) {
            platform_log_warning << "no sound: the audio device did not open: " << SDL_GetError() << std::endl;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (id == 0) {
            // Without a sound card the voices still play, into SDL's silent
            // driver, at a sound card's pace: a sound played once ends when
            // it would be heard to end, and a music track moves on. Voices
            // that never ended held every sound slot after a few dozen.
            if (SDL_AudioInit("dummy") != 0)
                return;
            id = OpenDevice(this, &Mixer::DeviceCallback);
            if (id == 0) {
                SDL_AudioQuit();
                return;
            }
            m_silentDriver = true;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_device = id;
        }
        SDL_PauseAudioDevice(id, 0);
    });
}

bool Mixer::HasDevice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_device != 0;
}

void Mixer::CloseDevice()
{
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(device, m_device);
    }
    if (device == 0)
        return;
    // Waits for a running callback, which takes the mutex: not held here.
    SDL_CloseAudioDevice(device);
    if (m_silentDriver)
        SDL_AudioQuit();
    else
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform::audio
