#include "nelvo/brisko/music_playlist.h"

#include "nelvo/brisko/sounds.h"
#include "nelvo/crt_random.h"
#include "nelvo/log.h"

#include <cstdio>
#include <list>
#include <set>
#include <vector>

namespace nelvo::brisko {

namespace {
constexpr std::uint32_t no_track = 0xFFFFFFFFu;
constexpr std::size_t line_buffer = 1024;
} // namespace

struct MusicPlaylist::Impl {
    bool playing = false;
    std::int32_t mode = 0;
    std::vector<std::string> tracks;
    std::uint32_t current = no_track;
    std::int32_t index = -1;
    std::list<std::uint32_t> fading;
    double fade_in = 0.002;
    double fade_out = 0.002;
    std::string list_file;
    // The tracks that would not start since one last did. Once it holds
    // every track, update stops trying until the list is played or loaded
    // again: retrying each frame reopens and probes every file, which for a
    // large damaged one takes longer than a frame, for ever.
    std::set<std::int32_t> failed;

    bool all_failed() const { return !tracks.empty() && failed.size() >= tracks.size(); }

    void fade_out_current()
    {
        if (current == no_track)
            return;
        fade_out_music(static_cast<std::int32_t>(current), true, fade_out);
        fading.push_back(current);
        current = no_track;
    }
};

MusicPlaylist::MusicPlaylist() : m_impl(std::make_unique<Impl>())
{
}

MusicPlaylist::~MusicPlaylist() = default;

bool MusicPlaylist::load(const std::string& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return false;
    m_impl->list_file = file;
    m_impl->tracks.clear();
    m_impl->failed.clear();
    std::string line;
    bool too_long = false;
    for (int c = std::getc(in); c != EOF && !too_long; c = std::getc(in)) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            // Room for one CR more; anything longer ends the list.
            too_long = line.size() > line_buffer;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        too_long = line.size() >= line_buffer;
        if (!too_long)
            m_impl->tracks.push_back(line);
        line.clear();
    }
    // The last line, when the file does not end with a line break.
    if (!too_long && !line.empty() && line.size() < line_buffer)
        m_impl->tracks.push_back(line);
    std::fclose(in);
    return true;
}

std::int32_t MusicPlaylist::mode() const
{
    return m_impl->mode;
}

void MusicPlaylist::set_mode(std::int32_t mode)
{
    m_impl->mode = mode;
}

void MusicPlaylist::set_fade_in(double speed)
{
    m_impl->fade_in = speed;
}

void MusicPlaylist::set_fade_out(double speed)
{
    m_impl->fade_out = speed;
}

const std::string& MusicPlaylist::list_file() const
{
    return m_impl->list_file;
}

void MusicPlaylist::play()
{
    m_impl->playing = true;
    m_impl->failed.clear();
    play_next();
}

void MusicPlaylist::stop()
{
    m_impl->playing = false;
    m_impl->fade_out_current();
    m_impl->index = -1;
}

void MusicPlaylist::update()
{
    Impl& p = *m_impl;
    if (!p.playing || p.current == no_track)
        return;
    for (auto it = p.fading.begin(); it != p.fading.end();) {
        if (music_playing(static_cast<std::int32_t>(*it))) {
            ++it;
            continue;
        }
        unload_music(static_cast<std::int32_t>(*it));
        it = p.fading.erase(it);
    }
    if (!music_playing(static_cast<std::int32_t>(p.current)) && !p.all_failed())
        play_next();
}

void MusicPlaylist::play_next()
{
    Impl& p = *m_impl;
    p.fade_out_current();
    if (p.tracks.empty())
        return;
    const auto count = static_cast<std::int32_t>(p.tracks.size());
    if (p.mode == 1)
        p.index = nelvo::rand() % count;
    else if (p.mode == 0)
        p.index = p.index >= 0 && p.index < count - 1 ? p.index + 1 : 0;
    else
        return;
    p.current = static_cast<std::uint32_t>(load_music(p.tracks[static_cast<std::size_t>(p.index)]));
    fade_in_music(static_cast<std::int32_t>(p.current), 0, p.fade_in, true);
    // A track that loaded plays from here on; one that did not, or that the
    // back end could not start, plays nothing.
    if (music_playing(static_cast<std::int32_t>(p.current))) {
        p.failed.clear();
        return;
    }
    p.failed.insert(p.index);
    if (p.all_failed())
        log_info << "No track of the music list '" << p.list_file << "' plays: no music until it is played again"
                 << std::endl;
}

} // namespace nelvo::brisko
