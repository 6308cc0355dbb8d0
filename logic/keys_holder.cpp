#include "logic/keys_holder.h"

#include "logic/Game.h"
#include "logic/objs_data_manager.h"
#include "nelvo/io/stream.h"

#include <algorithm>
#include <memory>

namespace nelvo::brannoc::logic {

namespace {

// A counter in a stream takes at least its version, its name's length and
// its count.
constexpr std::size_t counter_bytes = 9;

} // namespace

bool KeysHolder::contains(const std::string& name) const
{
    return std::any_of(m_keys.begin(), m_keys.end(),
                       [&](const KeyCounter& counter) { return counter.name == name; });
}

void KeysHolder::add(const std::string& name)
{
    for (KeyCounter& counter : m_keys) {
        if (counter.name == name) {
            ++counter.count;
            return;
        }
    }
    m_keys.push_back(KeyCounter{name, 1});
}

bool KeysHolder::remove(const std::string& name)
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].name == name) {
            take_one(i);
            return true;
        }
    }
    return false;
}

bool KeysHolder::has_key(const std::string& key) const { return find_key(key) >= 0; }

bool KeysHolder::use_key(const std::string& key)
{
    int index = find_key(key);
    if (index < 0)
        return false;
    take_one(static_cast<std::size_t>(index));
    return true;
}

int KeysHolder::find_key(const std::string& key) const
{
    if (!m_game || !m_game->objs_data())
        return -1;
    ObjsDataManager descriptions(m_game->objs_data());
    KeySet keys;
    keys.add(key);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        auto obj = descriptions.obj_data(m_keys[i].name);
        if (obj && obj->contain_keys(descriptions, keys))
            return static_cast<int>(i);
    }
    return -1;
}

void KeysHolder::take_one(std::size_t index)
{
    // A count read from a damaged save may already be 0 or below: such a
    // counter goes too.
    if (--m_keys[index].count <= 0)
        m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(index));
}

void KeysHolder::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    stream.write_u32(static_cast<std::uint32_t>(m_keys.size()));
    for (const KeyCounter& counter : m_keys) {
        if (stream.failed())
            break;
        stream << std::uint8_t(0) << counter.name << counter.count;
    }
}

void KeysHolder::read(nelvo::io::IStream& stream)
{
    m_keys.clear();
    std::uint8_t version = 0;
    stream >> version;
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    m_keys.reserve(stream.reserve_bound(count, counter_bytes));
    for (std::uint32_t i = 0; i < count; ++i) {
        KeyCounter counter;
        std::uint8_t counter_version = 0;
        stream >> counter_version >> counter.name >> counter.count;
        if (stream.failed())
            break;
        m_keys.push_back(std::move(counter));
    }
}

LightCompoundNames& light_compound_names(const ObjsDataManager& descriptions)
{
    // The table belongs to the descriptions it was filled from: others (a
    // new reading of the files, another test's set) start it afresh. The
    // weak pointer keeps the old set's identity, so a new set at the same
    // address is still another set.
    static LightCompoundNames names;
    static std::weak_ptr<ObjsDataManager::Data> filled_from;
    const auto& data = descriptions.data();
    if (filled_from.owner_before(data) || data.owner_before(filled_from) || filled_from.expired()) {
        names = LightCompoundNames();
        filled_from = data;
    }
    if (!names.part_item.empty() && !names.compound_name.empty() && !names.igniter_name.empty() &&
        !names.base_presentation.empty() && !names.completed_presentation.empty())
        return names;

    names.part_item.clear();
    names.compound_name.clear();
    std::string turn_on_key;
    for (const auto& obj : descriptions.find_by_kind(ObjData::kind_compound)) {
        const auto& compound = static_cast<const CompoundObjData&>(*obj);
        if (compound.states.size() != 1)
            continue;
        const CompoundObjData::State& part = compound.states.front();
        auto presentation = descriptions.presentation_data(part.presentation);
        if (!presentation || !presentation->light_source ||
            presentation->light_source->turn_on_obj_key.empty())
            continue;
        // When several compounds qualify, the last one wins.
        names.part_item = part.item_obj_name;
        names.compound_name = compound.name;
        names.base_presentation = compound.presentation;
        names.completed_presentation = part.presentation;
        turn_on_key = presentation->light_source->turn_on_obj_key;
    }

    // Without a compound the set holds the empty key, which no object
    // carries, so the igniter stays unnamed.
    KeySet keys;
    keys.add(turn_on_key);
    auto igniters = descriptions.find_by_keys(keys, false, false);
    names.igniter_name = igniters.empty() ? std::string() : igniters.front()->name;
    return names;
}

} // namespace nelvo::brannoc::logic
