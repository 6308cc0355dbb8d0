/*
 * Turns each row of one fixed table into three files: a looping WAV, a single WAV and the XML list
 * that names both. The row's notes pass through melody and wav_file, so no recorded sound is
 * needed, and a further level takes only a new row.
 */
#include "tools/make_demo_content/ambient_sounds.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/sounds.h"

#include <string>
#include <vector>

namespace demo {

namespace {

const char kXmlUtf8[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// All rows write into one folder, so level and sound names must differ between rows.
struct AmbientLevel {
    std::string level;  // the level's file name, without folder
    std::string loop;   // below "data/sound/game/amb/", with its extension
    std::vector<double> loop_notes;
    std::string single;
    std::vector<double> single_notes;
    std::string interval;  // "min;max" seconds
};

const std::vector<AmbientLevel>& ambient_levels()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<AmbientLevel> levels = {
        {"by_title_1", "wind.wav", {110.0, 116.54, 110.0, 103.83}, "clock_chime.wav", {987.77, 783.99}, "6;12"},
        {"by_keys_1", "hearth.wav", {82.41, 87.31, 82.41, 77.78}, "floor_creak.wav", {146.83, 138.59}, "8;16"},
    };
    return levels;
}

} // namespace

void write_ambient_sounds(Output& out)
{
    const std::string folder = "data/sound/game/amb/";
    for (const AmbientLevel& level : ambient_levels()) {
        // Quiet: the loop lies under the whole level.
        out.write(folder + level.loop, wav_file(melody(level.loop_notes, 0.5, 0.2)));
        out.write(folder + level.single, wav_file(melody(level.single_notes, 0.15, 0.4)));
        // For by_title_1 this lists wind.wav with "0;0" and clock_chime.wav with "6;12"; the
        // interval goes in unescaped, so it must hold no markup characters.
        out.write(folder + level.level + ".xml",
                  std::string(kXmlUtf8) + "<root>\n  <sounds>\n" +
                      "    <sound0 fname=\"" + xml_escape(level.loop) + "\" looped=\"true\" time_interval=\"0;0\"/>\n" +
                      "    <sound1 fname=\"" + xml_escape(level.single) + "\" looped=\"false\" time_interval=\"" +
                      level.interval + "\"/>\n  </sounds>\n</root>\n");
    }
}

} // namespace demo
