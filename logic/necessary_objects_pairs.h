#pragma once
// The chooser of the search for pairs (play mode "search_pairs"). The player
// finds pairs: two objects whose presentations share a title. The level may
// name titles: each gets a pair where one can be made, then random pairs make
// up num, then the other fixed objects are placed and filler objects fill
// the level up to the random filling percentage. In task mode titles the
// list names every pair; in task mode num it only counts them, and one title
// may give several pairs.
//
//     <play_params play_mode="search_pairs" task_mode="titles">
//       <necessary_objects num="2" obj0="titles/cup"/>
#include "logic/necessary_objects.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class TasksListPairs;

class NecessaryObjectsPairs : public NecessaryObjects {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::NecessaryObjectsPairs";

    // Made by the factory: read gives the task mode.
    NecessaryObjectsPairs() = default;
    explicit NecessaryObjectsPairs(SearchPairsTaskMode task_mode) : m_task_mode(static_cast<std::uint32_t>(task_mode))
    {
    }
    NecessaryObjectsPairs(const NecessaryObjectsPairs&) = default;

    // The base record, then the record shared with the image kind: version
    // byte 0, the task mode, the titles (count and strings).
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // Runs fill 20 times on copies of the places with no filling and answers
    // whether each gave num pairs. It draws from the game generator, so a
    // level that fails only with rare draws may pass.
    bool can_always_fill(Game& game, const std::vector<Place>& places) const override;
    FillResult fill(Game& game, std::vector<Place> places, float random_filling_percentage) const override;
    // False, after logging the title, at the first named title that no
    // non-item description has.
    bool check_objects(const ObjsDataManager::Data& descriptions) const override;
    // The base, then the titles from path + "/@obj0", "/@obj1", … up to the
    // first missing one.
    void load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    // 0 titles, 1 num (SearchPairsTaskMode).
    std::uint32_t task_mode() const { return m_task_mode; }
    // The title keys the task must contain, in the order of the level file.
    const std::vector<std::string>& titles() const { return m_titles; }
    void set_titles(std::vector<std::string> titles) { m_titles = std::move(titles); }

    // Candidate descriptions per title, titles in byte order.
    using TitleCandidates = std::map<std::string, ObjsDataManager::ObjDataList>;
    struct Pair {
        bool made = false;
        std::string title;
    };
    // Makes one pair from candidates: two fixed objects of one title when
    // some title has them, else a title's fixed object (first) or a drawn
    // free place with one drawn among its other places. Appends both objects
    // to placed (window 0), adds the pair to list and takes both places out.
    static Pair make_pair(const ObjsDataManager& descriptions, const TitleCandidates& candidates,
                          std::vector<Place>& places, std::vector<PlacedObj>& placed, TasksListPairs& list);

private:
    std::uint32_t m_task_mode = 0;
    std::vector<std::string> m_titles;
};

} // namespace nelvo::brannoc::logic
