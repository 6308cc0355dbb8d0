#pragma once
// Matching candidate objects to the places of a level. An object fits a place
// when its description carries every key of the place (ObjData::contain_keys);
// that is the only edge of every graph here. The level editor asks the
// worst-case checks whether every random run of a chooser can succeed:
//
//     // Each list must get one object, then choose_count singles more.
//     bool always = check_fit(descriptions, lists, singles, choose_count, free_places);
//
// check_fit serves the choosers by title, image, differences and pairs;
// check_groups with split_by_use serves the chooser by keys. Places are
// named by their index in the sequence passed; left vertices by the
// numbering each check states. Everything keeps the stated orders, so that
// the same inputs always give the same answers.
#include "logic/objs_data_manager.h"

#include <cstdint>
#include <vector>

namespace nelvo::brannoc::logic {

class Place;

// Place indices, ascending, each place once.
using Neighbourhood = std::vector<std::uint32_t>;

// The places (in order) where the description fits.
Neighbourhood fitting_places(const ObjsDataManager& descriptions, const ObjData& candidate,
                             const std::vector<Place>& places);

// The graph of the general check: one neighbourhood per candidate list (the
// places where at least one object of the list fits) and one per single
// candidate.
struct FitGraph {
    std::uint32_t place_count = 0;
    std::vector<Neighbourhood> a_lists;
    std::vector<Neighbourhood> b_lists;

    FitGraph() = default;
    FitGraph(const ObjsDataManager& descriptions, const std::vector<ObjsDataManager::ObjDataList>& lists,
             const ObjsDataManager::ObjDataList& singles, const std::vector<Place>& places);
};

// What holder answers for a place nobody holds, and for one a restriction
// took out of play.
constexpr std::int32_t place_free = -1;
constexpr std::int32_t place_blocked = -2;

// One bit per left vertex; cleared in one pass over its words.
class VisitedSet {
public:
    explicit VisitedSet(std::size_t size = 0) : m_words((size + 63) / 64, 0) {}
    void clear() { std::fill(m_words.begin(), m_words.end(), 0); }
    bool test(std::size_t i) const { return (m_words[i / 64] >> (i % 64)) & 1u; }
    void set(std::size_t i) { m_words[i / 64] |= std::uint64_t(1) << (i % 64); }

private:
    std::vector<std::uint64_t> m_words;
};

// The matcher of the general check. Left vertex v below a_count() is list v,
// the others are the singles in order. The graph must outlive the matcher.
class Matcher1 {
public:
    explicit Matcher1(const FitGraph& graph);

    // Kuhn's augmenting path from vertex u, with the visited set cleared
    // first: u gets a place (moving holders along the path), or nothing
    // changes and the answer is false.
    bool augment(std::uint32_t u);
    // Every place blocked, then the places of n free.
    void restrict_to(const Neighbourhood& n);
    bool some_place_free() const;

    // The vertex holding place p, place_free or place_blocked.
    std::int32_t holder(std::uint32_t p) const { return m_holder[p]; }
    std::uint32_t a_count() const { return m_a_count; }
    std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(m_adjacency.size()); }

private:
    bool try_augment(std::uint32_t u);

    std::vector<std::int32_t> m_holder;
    VisitedSet m_visited;
    std::vector<const Neighbourhood*> m_adjacency;  // a_lists, then b_lists
    std::uint32_t m_a_count = 0;
};

// The matcher of the check of groups: each left vertex also remembers the
// place it was last given (held), which a restriction does not clear.
class Matcher2 {
public:
    Matcher2(std::uint32_t place_count, std::vector<Neighbourhood> neighbourhoods);

    // As Matcher1::augment; every vertex given a place on the path records it.
    bool augment(std::uint32_t u);
    void restrict_to(const Neighbourhood& n);
    bool some_place_free() const;

    std::int32_t holder(std::uint32_t p) const { return m_holder[p]; }
    // The place u was last given; place_free (−1) for none.
    std::int32_t held(std::uint32_t u) const { return m_vertices[u].held; }
    const Neighbourhood& neighbourhood(std::uint32_t u) const { return m_vertices[u].neighbourhood; }
    std::uint32_t place_count() const { return m_place_count; }
    std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(m_vertices.size()); }

    // Direct moves for the exchange of the draw: p held by u (both sides
    // recorded); u lets go of its place, which becomes free.
    void give(std::uint32_t p, std::uint32_t u);
    void release(std::uint32_t u);
    // p held by u without changing what u records as held.
    void set_holder(std::uint32_t p, std::int32_t u) { m_holder[p] = u; }
    void set_held(std::uint32_t u, std::int32_t p) { m_vertices[u].held = p; }

private:
    struct Vertex {
        std::int32_t held = place_free;
        Neighbourhood neighbourhood;
    };
    bool try_augment(std::uint32_t u);

    std::uint32_t m_place_count;
    std::vector<Vertex> m_vertices;
    std::vector<std::int32_t> m_holder;
    VisitedSet m_visited;
};

// The general check: can every run give each candidate list one object (the
// lists in order), then choose_count of the singles, on these places? A list
// whose objects fit nowhere, or choose_count above the number of singles,
// makes it false. Only answers.
bool check_fit(const ObjsDataManager& descriptions, const std::vector<ObjsDataManager::ObjDataList>& lists,
               const ObjsDataManager::ObjDataList& singles, std::uint32_t choose_count,
               const std::vector<Place>& places);

// A candidate list split by how often its members are used already: every
// occurrence in certain is one object that will be placed; choose_count more
// are drawn among choice.
struct UseSplit {
    ObjsDataManager::ObjDataList certain;
    ObjsDataManager::ObjDataList choice;
    std::uint32_t choose_count = 0;
};

// Spreads to_place objects evenly over the least used candidates, one level
// of use at a time; what does not fill a whole level is drawn among the
// candidates of the level reached. use_counts[i] belongs to candidates[i]
// (a missing count is 0). No candidates or to_place 0 give an empty split.
UseSplit split_by_use(const ObjsDataManager::ObjDataList& candidates,
                      const std::vector<std::uint32_t>& use_counts, std::uint32_t to_place);

// One candidate list of the keys chooser: its candidates, how many fixed
// places already hold each, and how many objects it still has to place.
struct GroupCandidates {
    ObjsDataManager::ObjDataList candidates;
    std::vector<std::uint32_t> use_counts;
    std::uint32_t to_place = 0;
};

// A left vertex of the check of groups: where its candidate fits, and its
// number in the Matcher2.
struct GroupVertex {
    Neighbourhood neighbourhood;
    std::uint32_t vertex = 0;
};

// The vertices of one list in the check of groups, in Matcher2's numbering:
// its certain occurrences, then its choice members.
struct GroupVertices {
    std::vector<GroupVertex> certain;
    std::vector<GroupVertex> choice;
    std::uint32_t choose_count = 0;
};

// The draw for one list in the check of groups: walks the list's choice
// vertices in order until count are placed. A vertex that cannot augment may
// take a place from another list's vertex when a choice vertex of that
// vertex's list, still without a place, has a free place to go to. Answers
// the number placed. groups[i] is list i; the vertex numbers index matcher.
std::uint32_t draw_for_list(Matcher2& matcher, const std::vector<GroupVertices>& groups,
                            const std::vector<std::uint32_t>& list_of_vertex, std::size_t list,
                            std::uint32_t count);

// The check of groups: can every run give each list its objects, split by
// use, on the places without a fixed object? Only answers.
bool check_groups(const ObjsDataManager& descriptions, const std::vector<GroupCandidates>& lists,
                  const std::vector<Place>& free_places);

} // namespace nelvo::brannoc::logic
