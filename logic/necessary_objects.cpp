#include "logic/necessary_objects.h"

#include "nelvo/report.h"

#include <map>

namespace nelvo::brannoc::logic {

namespace {

// Filled by the kinds' global registrations, so made on first use.
std::map<PlayMode, ChooserMaker>& makers()
{
    static std::map<PlayMode, ChooserMaker> table;
    return table;
}

} // namespace

ChooserMaker set_chooser_maker(PlayMode mode, ChooserMaker maker)
{
    auto& table = makers();
    ChooserMaker previous;
    auto found = table.find(mode);
    if (found != table.end()) {
        previous = std::move(found->second);
        table.erase(found);
    }
    if (maker)
        table.emplace(mode, std::move(maker));
    return previous;
}

std::shared_ptr<NecessaryObjects> make_chooser(PlayMode mode, SearchPairsTaskMode task_mode,
                                               ImageType image_type)
{
    const auto& table = makers();
    auto found = table.find(mode);
    std::shared_ptr<NecessaryObjects> chooser;
    if (found != table.end())
        chooser = found->second(task_mode, image_type);
    if (!chooser) {
        nelvo::throw_runtime_error(NELVO_HERE,
                                   (std::string("No chooser for play mode: ") + play_mode_word(mode)).c_str());
    }
    return chooser;
}

ChooserRegistration::ChooserRegistration(PlayMode mode, ChooserMaker maker)
    : m_mode(mode), m_previous(set_chooser_maker(mode, std::move(maker)))
{
}

ChooserRegistration::~ChooserRegistration()
{
    set_chooser_maker(m_mode, std::move(m_previous));
}

} // namespace nelvo::brannoc::logic
