#pragma once
// A sound manager that knows every sound and records the names it was asked
// to play, in the form the wrapper looks them up ("btn_selected",
// "sound\\game\\click"). Installed for the wrapper's sounds by name for the
// life of the object; the instances never sound, so each is released by the
// next play.
#include "engine/sound/SoundManager.h"
#include "nelvo/brisko/sounds.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class RecordingSoundManager : public Vivra::SoundManager {
public:
    RecordingSoundManager() { nelvo::brisko::set_audio_for_testing(this, nullptr); }
    ~RecordingSoundManager() override
    {
        nelvo::brisko::stop_all_sounds();
        nelvo::brisko::set_next_sound_handle_for_testing(1);
        nelvo::brisko::set_audio_for_testing(nullptr, nullptr);
    }
    RecordingSoundManager(const RecordingSoundManager&) = delete;
    RecordingSoundManager& operator=(const RecordingSoundManager&) = delete;

    int32_t FindSoundBySource(const std::string& name) override
    {
        played.push_back(name);
        return static_cast<int32_t>(played.size() - 1);
    }
    Vivra::SoundInstance* SpawnInstance(int32_t) override
    {
        m_instances.push_back(std::make_unique<Instance>());
        return m_instances.back().get();
    }

    // The names played so far, oldest first; taking them empties the list.
    std::vector<std::string> take_played()
    {
        std::vector<std::string> names;
        names.swap(played);
        return names;
    }

    std::vector<std::string> played;

private:
    struct Instance : Vivra::SoundInstance {
        bool Start(bool, bool) override { return true; }
        bool IsSounding() override { return false; }
    };
    std::vector<std::unique_ptr<Instance>> m_instances;
};

} // namespace testing_support
