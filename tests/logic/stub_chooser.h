#pragma once
// A chooser kind for tests, registered for one play mode while a
// StubChooserKind lives. Each chooser made records what it was asked and
// answers what the kind's settings say:
//
//     StubChooserKind kind(PlayMode::by_keys);
//     kind.settings->check = false;
//     EXPECT_THROW(params.load(data, map, "level/play_params"), std::runtime_error);
#include "logic/necessary_objects.h"
#include "logic/tasks_list.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/io/stream.h"

#include <memory>
#include <string>
#include <vector>

namespace logic_tests {

struct StubSettings {
    bool check = true;         // the answer of check_objects
    bool always_fill = true;   // the answer of can_always_fill
    std::vector<nelvo::brannoc::logic::PlacedObj> objs;  // what fill places
    // What each chooser made was given and asked.
    int made = 0;
    nelvo::brannoc::logic::SearchPairsTaskMode task_mode{};
    nelvo::brannoc::logic::ImageType image_type{};
    std::string loaded_path;
    std::string loaded_num;  // path + "/@num" as the map gave it
    int checks = 0;
    std::vector<std::size_t> places_seen;  // per can_always_fill or fill
    float percentage = -1;
};

class StubChooser : public nelvo::brannoc::logic::NecessaryObjects {
public:
    explicit StubChooser(std::shared_ptr<StubSettings> settings) : m_settings(std::move(settings)) {}

    void write(nelvo::io::OStream&) const override {}
    void read(nelvo::io::IStream&) override {}

    bool can_always_fill(nelvo::brannoc::logic::Game&,
                         const std::vector<nelvo::brannoc::logic::Place>& places) const override
    {
        m_settings->places_seen.push_back(places.size());
        return m_settings->always_fill;
    }
    nelvo::brannoc::logic::FillResult fill(nelvo::brannoc::logic::Game&,
                                           std::vector<nelvo::brannoc::logic::Place> places,
                                           float percentage) const override
    {
        m_settings->places_seen.push_back(places.size());
        m_settings->percentage = percentage;
        nelvo::brannoc::logic::FillResult result;
        result.objs = m_settings->objs;
        auto list = std::make_shared<nelvo::brannoc::logic::TasksListGroups>();
        list->set_output_group(2);
        result.tasks_list = list;
        return result;
    }
    bool check_objects(const nelvo::brannoc::logic::ObjsDataManager::Data&) const override
    {
        ++m_settings->checks;
        return m_settings->check;
    }
    void load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override
    {
        m_settings->loaded_path = path;
        m_settings->loaded_num = map.get(path + "/@num");
    }

    StubSettings& settings() const { return *m_settings; }

private:
    std::shared_ptr<StubSettings> m_settings;
};

class StubChooserKind {
public:
    explicit StubChooserKind(nelvo::brannoc::logic::PlayMode mode)
        : settings(std::make_shared<StubSettings>()),
          m_registration(mode, [s = settings](nelvo::brannoc::logic::SearchPairsTaskMode task_mode,
                                              nelvo::brannoc::logic::ImageType image_type) {
              ++s->made;
              s->task_mode = task_mode;
              s->image_type = image_type;
              return std::make_shared<StubChooser>(s);
          })
    {
    }

    std::shared_ptr<StubSettings> settings;

private:
    nelvo::brannoc::logic::ChooserRegistration m_registration;
};

} // namespace logic_tests
