#pragma once
// A list of music files played one after another (mode 0) or at random
// (mode 1) with cross-fades. The owner calls update once per frame.
//
//     nelvo::brisko::MusicPlaylist music;
//     if (music.load("music/menu.txt"))
//         music.play();
//     ... every frame: music.update();
//
// The list file holds one file name per line; a CR before a line feed is
// dropped, so lists written with CR LF line ends read the same.
#include <cstdint>
#include <memory>
#include <string>

namespace nelvo::brisko {

class MusicPlaylist {
public:
    MusicPlaylist();
    ~MusicPlaylist();
    MusicPlaylist(const MusicPlaylist&) = delete;
    MusicPlaylist& operator=(const MusicPlaylist&) = delete;

    // False when the file cannot be opened (nothing changes). Otherwise each
    // line is a track; reading stops at the first line of more than 1023
    // characters, which is left out with the rest of the file.
    bool load(const std::string& file);

    std::int32_t mode() const;
    void set_mode(std::int32_t mode);
    // Volume change per fade step.
    void set_fade_in(double speed);
    void set_fade_out(double speed);
    const std::string& list_file() const;

    void play();
    // Fades the current track out; update does nothing until play.
    void stop();
    // Moves on to the next track once the current one has ended. A track
    // that would not start counts as failed; when every track of the list
    // has failed in a row, update stops trying until play or load.
    void update();
    // Fades the current track out and starts the next one.
    void play_next();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nelvo::brisko
