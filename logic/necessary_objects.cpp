/*
 * Keeps one table from play mode to chooser maker and implements what the kinds of chooser share.
 * Registrations fill the table, and make_chooser looks up the maker of a mode and calls it. The
 * new chooser then takes its two numbers from the level file through load, or from a saved stream
 * through read.
 */
#include "logic/necessary_objects.h"

#include "logic/Game.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/codepage.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "nelvo/report.h"

#include <map>
#include <ostream>

namespace nelvo::brannoc::logic {

namespace {

// Filled by the kinds' global registrations, so made on first use.
std::map<PlayMode, ChooserMaker>& makers()
{
    // Built inside the first registration's constructor, so it is destroyed after the global
    // registrations, whose destructors still use it.
    static std::map<PlayMode, ChooserMaker> table;
    return table;
}

} // namespace

void NecessaryObjects::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    // A negative number keeps its bits as a u32, so -1 comes back from read as -1.
    stream.write_u32(static_cast<std::uint32_t>(m_num));
    stream.write_u32(static_cast<std::uint32_t>(m_output_group));
}

void NecessaryObjects::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    // A field the stream fails on keeps its value, and so does the next.
    std::uint32_t num = 0;
    std::uint32_t output_group = 0;
    if (!stream.read(&num, 4))
        return;
    m_num = static_cast<std::int32_t>(num);
    if (stream.read(&output_group, 4))
        m_output_group = static_cast<std::int32_t>(output_group);
}

ObjsDataManager NecessaryObjects::descriptions_of(const Game& game)
{
    // An empty set stands in for missing descriptions, so the manager is not given a null pointer.
    return ObjsDataManager(game.objs_data() ? game.objs_data() : std::make_shared<ObjsDataManager::Data>());
}

bool NecessaryObjects::not_found(const char* field, const std::string& value)
{
    // The Latin "c" after "объект" is what the level designers' tools look for.
    static const std::string message = nelvo::narrow(nelvo::from_utf8("Не найден объект c item = false и "));
    nelvo::log_info << message << field << " = " << value << std::endl;
    return false;
}

void NecessaryObjects::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    m_num = map.value_or_default<int>((path + "/@num").c_str(), 0);
    m_output_group = map.value_or_default<int>((path + "/@output_group").c_str(), 0);
}

ChooserMaker set_chooser_maker(PlayMode mode, ChooserMaker maker)
{
    auto& table = makers();
    ChooserMaker previous;
    auto found = table.find(mode);
    if (found != table.end()) {
        previous = std::move(found->second);
        // emplace does not overwrite an existing key, so the old entry must go first.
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
    // Catches both a mode without an entry and a maker that returned null.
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
    // Registrations of one mode must end in reverse order: with A then B, B puts A's maker back
    // and A then restores what preceded it.
    set_chooser_maker(m_mode, std::move(m_previous));
}

} // namespace nelvo::brannoc::logic
