#include "Core/campaign_player.h"

#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"
#include "platform/debug.h"

#include <cstring>

namespace nelvo::brannoc::core {

nelvo::Factory<CampaignPlayer> campaign_player_factory;

namespace {

constexpr char save_id_digits[] = "1234567890ABCDEF";
constexpr std::size_t save_id_length = 32;

} // namespace

std::string CampaignPlayer::save_id_text_of(const unsigned char (&guid)[16])
{
    std::string text;
    text.reserve(save_id_length);
    for (int word_index = 0; word_index < 4; ++word_index) {
        const unsigned char* bytes = guid + 4 * word_index;
        std::uint32_t word = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                             std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
        for (int shift = 0; shift < 32; shift += 4)
            text += save_id_digits[(word >> shift) & 0xF];
    }
    return text;
}

bool CampaignPlayer::is_valid_save_id_text(const std::string& text)
{
    if (text.size() != save_id_length)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::string CampaignPlayer::save_id()
{
    // The profiles file is outside input: a text of any other form (such as
    // "..") would let the autosave folder leave the autosave root.
    if (!is_valid_save_id_text(m_save_id_text)) {
        platform::GUID guid = platform::CreateGuid();
        unsigned char bytes[16];
        std::memcpy(bytes, &guid, sizeof bytes);
        m_save_id_text = save_id_text_of(bytes);
    }
    return game_mode != campaign_mode ? m_save_id_text + "S" : m_save_id_text;
}

void CampaignPlayer::add_start_keys()
{
    group_state.keys.push_back(logic::KeyCounter{"torch", 1});
}

void CampaignPlayer::write(nelvo::io::OStream& stream) const
{
    stream << std::uint32_t(0) << m_save_id_text << game_mode;
    logic::KeysHolder keys;
    keys.set_keys(group_state.keys);
    keys.write(stream);
}

void CampaignPlayer::read(nelvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version >> m_save_id_text >> game_mode;
    logic::KeysHolder keys;
    keys.read(stream);
    group_state.keys = keys.keys();
}

} // namespace nelvo::brannoc::core
