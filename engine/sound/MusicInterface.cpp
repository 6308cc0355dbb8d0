#include "engine/sound/MusicInterface.h"

namespace Vivra {

MusicInterface::~MusicInterface() = default;
void MusicInterface::SetMusicVolume(double) {}
void MusicInterface::StopAllTracks() {}
void MusicInterface::TickFades() {}

} // namespace Vivra
