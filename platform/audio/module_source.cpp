// Tracker modules through libopenmpt, rendered at the output rate in stereo.
#include "platform/audio/decoders.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <vector>

namespace platform::audio {

namespace {

// Owns the module handle and keeps its own frame count for Tell, so whatever moves the module must
// also update m_next.
class ModuleSource : public Source {
public:
    explicit ModuleSource(openmpt_module* module) : m_module(module) { openmpt_module_set_repeat_count(m_module, 0); }
    ~ModuleSource() override { openmpt_module_destroy(m_module); }

    std::uint32_t Rate() const override { return kOutputRate; }
    int Channels() const override { return 2; }
    std::uint64_t Tell() const override { return m_next; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t got = openmpt_module_read_interleaved_stereo(m_module, int32_t(kOutputRate), frames, out);
        m_next += got;
        return got;
    }

    bool Seek(std::uint64_t frame) override
    {
        // libopenmpt answers the position it reached, which may differ from the one asked for, so
        // m_next follows the answer: 2.0 seconds gives 88,200.
        const double seconds = openmpt_module_set_position_seconds(m_module, double(frame) / kOutputRate);
        m_next = std::uint64_t(std::llround(seconds * kOutputRate));
        return true;
    }

    bool SeekOrder(int order) override
    {
        // Refused before the module is touched, so Mixer::SeekOrder can leave the voice where it
        // was.
        if (order < 0 || order >= openmpt_module_get_num_orders(m_module))
            return false;
        const double seconds = openmpt_module_set_position_order_row(m_module, order, 0);
        m_next = std::uint64_t(std::llround(seconds * kOutputRate));
        return true;
    }

    bool SetLooping(bool loop) override
    {
        // -1 repeats without end and 0 plays once. The true answer becomes the voice's
        // selfLooping, which keeps ReadSome from seeking to 0 as well.
        openmpt_module_set_repeat_count(m_module, loop ? -1 : 0);
        return true;
    }

private:
    openmpt_module* m_module;
    // Keeps growing while libopenmpt repeats the song; only a seek sets it back.
    std::uint64_t m_next = 0;
};

} // namespace

std::unique_ptr<Source> OpenModuleFile(const std::string& path, std::string* error)
{
    FilePtr file = OpenDataFile(path, error);
    if (!file)
        return nullptr;
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got == 0)
            break;
        // Tested before the chunk is added, so data never grows past the limit.
        if (data.size() + got > kMaxFileBytes)
            return SetError(error, "\"" + path + "\" is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB"),
                   nullptr;
        data.insert(data.end(), chunk, chunk + got);
    }
    int code = 0;
    const char* message = nullptr;
    // The module no longer needs data once it is created, so the vector can go on return.
    openmpt_module* module =
        openmpt_module_create_from_memory2(data.data(), data.size(), &openmpt_log_func_silent, nullptr,
                                           &openmpt_error_func_ignore, nullptr, &code, &message, nullptr);
    if (module == nullptr) {
        // The text is copied into the error string before message is freed.
        SetError(error, "\"" + path + "\" is not a module libopenmpt plays" +
                            (message != nullptr ? std::string(": ") + message : std::string()));
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    // From here the source owns the module and destroys it.
    return std::make_unique<ModuleSource>(module);
}

} // namespace platform::audio
