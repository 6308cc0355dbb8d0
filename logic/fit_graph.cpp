/*
 * Answers worst-case placement questions by bipartite matching. For a list or object under test,
 * the places are narrowed to those it fits, the rivals that may come before it are matched into
 * them, and the answer is false when they can use up every one. check_fit builds a FitGraph and
 * runs Matcher1 over it; check_groups first divides its lists with split_by_use, then runs
 * Matcher2 and lets draw_for_list play the random draws. The holders in a matcher are shared by
 * all steps of one test, so restrict_to has to come before the augment calls of that test.
 */
#include "logic/fit_graph.h"

#include "logic/place.h"

#include <algorithm>

namespace nelvo::brannoc::logic {

// Walking the places by index keeps the result ascending and without duplicates. check_fit relies
// on that when it takes n.size() as the number of distinct places.
Neighbourhood fitting_places(const ObjsDataManager& descriptions, const ObjData& candidate,
                             const std::vector<Place>& places)
{
    Neighbourhood fits;
    for (std::size_t p = 0; p < places.size(); ++p) {
        if (candidate.contain_keys(descriptions, places[p].keys))
            fits.push_back(static_cast<std::uint32_t>(p));
    }
    return fits;
}

// An empty list, a list of nulls or a null single still gets an entry, with no places in it. That
// keeps a_lists[i] and b_lists[j] at the index of their source, on which the vertex numbers of
// Matcher1 depend.
FitGraph::FitGraph(const ObjsDataManager& descriptions, const std::vector<ObjsDataManager::ObjDataList>& lists,
                   const ObjsDataManager::ObjDataList& singles, const std::vector<Place>& places)
    : place_count(static_cast<std::uint32_t>(places.size()))
{
    a_lists.reserve(lists.size());
    for (const auto& list : lists) {
        Neighbourhood any;
        for (std::size_t p = 0; p < places.size(); ++p) {
            const bool fits = std::any_of(list.begin(), list.end(), [&](const ObjsDataManager::ObjDataPtr& obj) {
                return obj && obj->contain_keys(descriptions, places[p].keys);
            });
            if (fits)
                any.push_back(static_cast<std::uint32_t>(p));
        }
        a_lists.push_back(std::move(any));
    }
    b_lists.reserve(singles.size());
    for (const auto& single : singles)
        b_lists.push_back(single ? fitting_places(descriptions, *single, places) : Neighbourhood());
}

namespace {

// Places outside the place count never enter a matcher, whatever a caller's
// neighbourhood holds.
void restrict_holders(std::vector<std::int32_t>& holder, const Neighbourhood& n)
{
    // Blocking everything first also drops the holders left by the previous test, so each test
    // starts from an empty matching.
    std::fill(holder.begin(), holder.end(), place_blocked);
    for (std::uint32_t p : n) {
        if (p < holder.size())
            holder[p] = place_free;
    }
}

bool any_free(const std::vector<std::int32_t>& holder)
{
    return std::find(holder.begin(), holder.end(), place_free) != holder.end();
}

} // namespace

// Stores pointers to the graph's neighbourhoods, not copies, so adding to a_lists or b_lists while
// the matcher is in use could leave them dangling.
Matcher1::Matcher1(const FitGraph& graph)
    : m_holder(graph.place_count, place_free),
      m_visited(graph.a_lists.size() + graph.b_lists.size()),
      m_a_count(static_cast<std::uint32_t>(graph.a_lists.size()))
{
    m_adjacency.reserve(graph.a_lists.size() + graph.b_lists.size());
    for (const auto& n : graph.a_lists)
        m_adjacency.push_back(&n);
    for (const auto& n : graph.b_lists)
        m_adjacency.push_back(&n);
}

bool Matcher1::augment(std::uint32_t u)
{
    m_visited.clear();
    return try_augment(u);
}

// Example: vertex 0 fits places 0 and 1 and holds 0; vertex 1 fits only 0. augment(1) finds place
// 0 held and tries to move vertex 0, which skips its own place because it is already visited and
// takes place 1; place 0 then goes to vertex 1. The visited set also bounds the recursion, since
// no vertex is entered twice in one search.
bool Matcher1::try_augment(std::uint32_t u)
{
    m_visited.set(u);
    for (std::uint32_t p : *m_adjacency[u]) {
        if (p >= m_holder.size())
            continue;
        const std::int32_t h = m_holder[p];
        // A blocked place is neither free nor held by a vertex number, so it fails both conditions
        // and is passed over.
        if (h == place_free || (h >= 0 && !m_visited.test(static_cast<std::uint32_t>(h)) &&
                                try_augment(static_cast<std::uint32_t>(h)))) {
            // Written only once the former holder has found another place; a failed search
            // therefore leaves the matching untouched.
            m_holder[p] = static_cast<std::int32_t>(u);
            return true;
        }
    }
    return false;
}

void Matcher1::restrict_to(const Neighbourhood& n)
{
    restrict_holders(m_holder, n);
}

bool Matcher1::some_place_free() const
{
    return any_free(m_holder);
}

Matcher2::Matcher2(std::uint32_t place_count, std::vector<Neighbourhood> neighbourhoods)
    : m_place_count(place_count), m_holder(place_count, place_free), m_visited(neighbourhoods.size())
{
    m_vertices.reserve(neighbourhoods.size());
    for (auto& n : neighbourhoods)
        m_vertices.push_back({place_free, std::move(n)});
}

bool Matcher2::augment(std::uint32_t u)
{
    m_visited.clear();
    return try_augment(u);
}

bool Matcher2::try_augment(std::uint32_t u)
{
    m_visited.set(u);
    for (std::uint32_t p : m_vertices[u].neighbourhood) {
        if (p >= m_holder.size())
            continue;
        const std::int32_t h = m_holder[p];
        if (h == place_free || (h >= 0 && !m_visited.test(static_cast<std::uint32_t>(h)) &&
                                try_augment(static_cast<std::uint32_t>(h)))) {
            // The recursion has already recorded the displaced holder's new place, so overwriting
            // the holder of p loses nothing.
            give(p, u);
            return true;
        }
    }
    return false;
}

void Matcher2::restrict_to(const Neighbourhood& n)
{
    restrict_holders(m_holder, n);
}

bool Matcher2::some_place_free() const
{
    return any_free(m_holder);
}

void Matcher2::give(std::uint32_t p, std::uint32_t u)
{
    m_holder[p] = static_cast<std::int32_t>(u);
    m_vertices[u].held = static_cast<std::int32_t>(p);
}

// Frees the recorded place without checking who holds it now. A caller that hands the same place
// to another vertex must therefore release first and give afterwards.
void Matcher2::release(std::uint32_t u)
{
    const std::int32_t p = m_vertices[u].held;
    if (p >= 0)
        m_holder[static_cast<std::uint32_t>(p)] = place_free;
    m_vertices[u].held = place_free;
}

bool check_fit(const ObjsDataManager& descriptions, const std::vector<ObjsDataManager::ObjDataList>& lists,
               const ObjsDataManager::ObjDataList& singles, std::uint32_t choose_count,
               const std::vector<Place>& places)
{
    const FitGraph graph(descriptions, lists, singles, places);
    Matcher1 matcher(graph);
    const std::uint32_t a = matcher.a_count();

    // A test: list i must still find a place once the lists before it have
    // taken theirs from its neighbourhood.
    for (std::uint32_t i = 0; i < a; ++i) {
        const Neighbourhood& n = graph.a_lists[i];
        // The i lists before this one take at most i places, so a larger neighbourhood surely has
        // one left. For i = 0 just an empty neighbourhood goes on, and fails below with 0 >= 0.
        if (n.size() > i)
            continue;
        matcher.restrict_to(n);
        std::size_t taken = 0;
        // One pass is enough: a vertex that cannot augment now cannot do so after later
        // augmentations either, so the successes add up to the largest matching.
        for (std::uint32_t v = 0; v < i; ++v)
            taken += matcher.augment(v) ? 1 : 0;
        // Example: list 0 fits places 0 and 1, list 1 only place 0. List 0 can take place 0, so
        // taken is 1, n.size() is 1 and the answer is false, even though a run where list 0 goes
        // to place 1 would succeed.
        if (taken >= n.size())
            return false;
    }

    if (choose_count > singles.size())
        return false;

    // B test: each single must keep a place after the lists, the other
    // draws and the other singles.
    const std::uint64_t wanted = std::uint64_t(a) + choose_count;
    for (std::uint32_t j = 0; j < graph.b_lists.size(); ++j) {
        const Neighbourhood& n = graph.b_lists[j];
        // At most a lists and choose_count - 1 other singles compete with this one, so this many
        // places leave one over.
        if (n.size() >= wanted)
            continue;
        matcher.restrict_to(n);
        std::uint64_t taken = 0;
        for (std::uint32_t v = 0; v < a; ++v)
            taken += matcher.augment(v) ? 1 : 0;
        // Replaces a by the number of lists that can really sit in this neighbourhood at once.
        // With choose_count 0, needed equals taken, which cannot exceed n.size(), so the singles
        // cannot fail the check when none is drawn.
        const std::uint64_t needed = a > 0 ? taken + choose_count : choose_count;
        if (n.size() >= needed)
            continue;
        // The singles need no limit here: fewer than choose_count places are left, so choose_count
        // - 1 others suffice to fill them if they fit. Augmenting moves the lists but does not put
        // them out.
        for (std::uint32_t k = 0; k < graph.b_lists.size(); ++k) {
            if (k != j)
                taken += matcher.augment(a + k) ? 1 : 0;
        }
        if (taken >= n.size())
            return false;
    }
    return true;
}

// Example: use counts 0, 0, 1 and to_place 4. One round over the first two candidates evens the
// counts and makes 2 certain; a round over all three would reach 5, so the remaining 2 are drawn
// among the three.
UseSplit split_by_use(const ObjsDataManager::ObjDataList& candidates,
                      const std::vector<std::uint32_t>& use_counts, std::uint32_t to_place)
{
    UseSplit split;
    if (candidates.empty() || to_place == 0)
        return split;

    std::vector<std::size_t> order(candidates.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto use = [&](std::size_t i) { return i < use_counts.size() ? use_counts[i] : 0u; };
    // A stable sort keeps candidates of equal use in their given order, which makes the result
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return use(x) < use(y); });

    const std::uint64_t r = to_place;
    std::uint64_t t = 0;
    std::size_t m = 0;  // candidates up to the end of the run the walk is in
    bool stopped = false;
    for (std::size_t start = 0; start < order.size() && !stopped;) {
        std::size_t end = start;
        while (end < order.size() && use(order[end]) == use(order[start]))
            ++end;
        m = end;
        // After the last run the rounds are unbounded: the walk stops on R.
        const bool last = end == order.size();
        // Each round raises the candidates so far by one use, until they level with the next run.
        // The last run has no next one, so order[end] must not be read there.
        const std::uint64_t rounds = last ? 0 : std::uint64_t(use(order[end])) - use(order[start]);
        for (std::uint64_t round = 0; last || round < rounds; ++round) {
            if (t + m > r) {
                stopped = true;
                break;
            }
            for (std::size_t k = 0; k < m; ++k)
                split.certain.push_back(candidates[order[k]]);
            t += m;
        }
        start = end;
    }
    // The walk stops when another full round would pass r, so choose_count is smaller than the
    // number of choice members. It can be 0 while choice is not empty.
    split.choose_count = static_cast<std::uint32_t>(r - t);
    for (std::size_t k = 0; k < m; ++k)
        split.choice.push_back(candidates[order[k]]);
    return split;
}

// An augmenting path can only move a holder to another place that the holder itself fits. The
// exchange goes further: it swaps the holder for another member of its list, so that list keeps
// its number of placed objects while v gains a place.
std::uint32_t draw_for_list(Matcher2& matcher, const std::vector<GroupVertices>& groups,
                            const std::vector<std::uint32_t>& list_of_vertex, std::size_t list,
                            std::uint32_t count)
{
    std::uint32_t placed = 0;
    for (const GroupVertex& v : groups[list].choice) {
        if (placed >= count)
            break;
        if (matcher.augment(v.vertex)) {
            ++placed;
            continue;
        }
        // An exchange: a place p of v's held by h, whose list has a choice
        // vertex w without a place that can still go somewhere free.
        bool found = false;
        std::uint32_t p = 0;
        std::uint32_t h = 0;
        std::uint32_t w = 0;
        for (std::uint32_t place : matcher.neighbourhood(v.vertex)) {
            // Free and blocked places have negative holders; only a place held by a vertex can be
            // exchanged.
            if (place >= matcher.place_count() || matcher.holder(place) < 0)
                continue;
            const auto holder = static_cast<std::uint32_t>(matcher.holder(place));
            for (const GroupVertex& other : groups[list_of_vertex[holder]].choice) {
                if (matcher.held(other.vertex) != place_free)
                    continue;
                for (std::uint32_t q : matcher.neighbourhood(other.vertex)) {
                    if (q < matcher.place_count() && matcher.holder(q) == place_free) {
                        found = true;
                        break;
                    }
                }
                if (found) {
                    w = other.vertex;
                    break;
                }
            }
            if (found) {
                p = place;
                h = holder;
                break;
            }
        }
        if (!found)
            continue;
        // w takes every free place of its neighbourhood and records the last.
        for (std::uint32_t q : matcher.neighbourhood(w)) {
            if (q < matcher.place_count() && matcher.holder(q) == place_free) {
                matcher.set_holder(q, static_cast<std::int32_t>(w));
                matcher.set_held(w, static_cast<std::int32_t>(q));
            }
        }
        // Release comes before give: h normally records p, and releasing it afterwards would mark
        // p free again under v.
        matcher.release(h);
        matcher.give(p, v.vertex);
        ++placed;
    }
    return placed;
}

bool check_groups(const ObjsDataManager& descriptions, const std::vector<GroupCandidates>& lists,
                  const std::vector<Place>& free_places)
{
    // The vertices: list by list, its certain occurrences, then its choice.
    std::vector<GroupVertices> groups(lists.size());
    std::vector<Neighbourhood> neighbourhoods;
    std::vector<std::uint32_t> list_of_vertex;
    auto add_vertex = [&](std::vector<GroupVertex>& side, const ObjsDataManager::ObjDataPtr& candidate,
                          std::size_t list) {
        Neighbourhood n = candidate ? fitting_places(descriptions, *candidate, free_places) : Neighbourhood();
        // The vertex number is the size before the push, so it indexes neighbourhoods and
        // list_of_vertex alike; the three must grow together.
        side.push_back({n, static_cast<std::uint32_t>(neighbourhoods.size())});
        neighbourhoods.push_back(std::move(n));
        list_of_vertex.push_back(static_cast<std::uint32_t>(list));
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const UseSplit split = split_by_use(lists[i].candidates, lists[i].use_counts, lists[i].to_place);
        for (const auto& candidate : split.certain)
            add_vertex(groups[i].certain, candidate, i);
        for (const auto& candidate : split.choice)
            add_vertex(groups[i].choice, candidate, i);
        groups[i].choose_count = split.choose_count;
    }
    Matcher2 matcher(static_cast<std::uint32_t>(free_places.size()), std::move(neighbourhoods));

    // The results are ignored because the tests only ask whether a place stays free.
    auto augment_certain = [&](std::size_t list, std::size_t up_to) {
        for (std::size_t k = 0; k < up_to; ++k)
            matcher.augment(groups[list].certain[k].vertex);
    };
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = 0; j < groups[i].certain.size(); ++j) {
            // An object that fits nowhere leaves no free place here, so the test below fails for
            // it.
            matcher.restrict_to(groups[i].certain[j].neighbourhood);
            augment_certain(i, j);
            if (i > 0) {
                for (std::size_t k = 0; k < i; ++k)
                    augment_certain(k, groups[k].certain.size());
                for (std::size_t k = 0; k < i; ++k)
                    draw_for_list(matcher, groups, list_of_vertex, k, groups[k].choose_count);
            }
            if (!matcher.some_place_free())
                return false;
        }
        // Besides having nothing to test, a choose_count of 0 would wrap around in the unsigned
        // choose_count - 1 below.
        if (groups[i].choose_count == 0 || groups[i].choice.empty())
            continue;
        for (const GroupVertex& v : groups[i].choice) {
            matcher.restrict_to(v.neighbourhood);
            // Up to and including i: the list's own certain objects also take places ahead of its
            // draw.
            for (std::size_t k = 0; k <= i; ++k)
                augment_certain(k, groups[k].certain.size());
            for (std::size_t k = 0; k < i; ++k)
                draw_for_list(matcher, groups, list_of_vertex, k, groups[k].choose_count);
            draw_for_list(matcher, groups, list_of_vertex, i, groups[i].choose_count - 1);
            if (!matcher.some_place_free())
                return false;
        }
    }
    return true;
}

} // namespace nelvo::brannoc::logic
