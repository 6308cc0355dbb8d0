// The hash ranger against Boost.Geometry's R-tree on the same rectangles
// (objects of a scrolling level) and 2,000 point queries (clicks and the
// hover test), at 1,000, 10,000 and 100,000 rectangles of the same density:
// the level grows with the count (3,200 × 1,200 for 2,000, the same shape).
// "…/ours" and "…/rtree" pair up in tools/bench_ratios.py; above 1, ours is
// faster.
#include "nelvo/hashranger/hashranger.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Ranger = nelvo::hashranger::HashRanger<float, int>;
using BgPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using BgBox = bg::model::box<BgPoint>;
using BgValue = std::pair<BgBox, int>;

constexpr int queries = 2000;

struct Data {
    std::vector<Ranger::Rect> rects;
    std::vector<Ranger::Rect> queries;
};

// A level of count objects of 10 to 120 units and a few wide ones (floors,
// shelves), 1,920 square units an object; queries are points inside it.
const Data& data(int count)
{
    static std::map<int, Data> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    Data& d = made[count];
    const float scale = std::sqrt(float(count) / 2000.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 3200 * scale), y(0, 1200 * scale), side(10, 120);
    for (int i = 0; i < count; ++i) {
        const float x0 = x(random), y0 = y(random);
        const float w = i % 100 == 0 ? 600 : side(random);
        d.rects.push_back({x0, y0, x0 + w, y0 + side(random)});
    }
    for (int i = 0; i < queries; ++i) {
        const float px = x(random), py = y(random);
        d.queries.push_back({px, py, px, py});
    }
    return d;
}

BgBox to_box(const Ranger::Rect& r)
{
    return BgBox(BgPoint(r.x0, r.y0), BgPoint(r.x1, r.y1));
}

template <int count>
void BM_RebuildOurs(benchmark::State& state)
{
    const Data& d = data(count);
    for (auto _ : state) {
        Ranger ranger(1.0f);
        for (int i = 0; i < count; ++i)
            ranger.insert(d.rects[static_cast<std::size_t>(i)], i);
        // Inserts are folded in by the next query: that work is the
        // rebuild's too.
        ranger.settle();
        benchmark::DoNotOptimize(ranger.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <int count>
void BM_RebuildRtree(benchmark::State& state)
{
    const Data& d = data(count);
    for (auto _ : state) {
        bgi::rtree<BgValue, bgi::quadratic<16>> tree;
        for (int i = 0; i < count; ++i)
            tree.insert(BgValue(to_box(d.rects[static_cast<std::size_t>(i)]), i));
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <int count>
void BM_RebuildRtreePacked(benchmark::State& state)
{
    const Data& d = data(count);
    std::vector<BgValue> values;
    for (int i = 0; i < count; ++i)
        values.emplace_back(to_box(d.rects[static_cast<std::size_t>(i)]), i);
    for (auto _ : state) {
        bgi::rtree<BgValue, bgi::quadratic<16>> tree(values.begin(), values.end());
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <int count>
void BM_QueryOurs(benchmark::State& state)
{
    const Data& d = data(count);
    Ranger ranger(1.0f);
    for (int i = 0; i < count; ++i)
        ranger.insert(d.rects[static_cast<std::size_t>(i)], i);
    // Filed before the clock starts, as the R-tree's inserts are: the
    // rebuild benchmarks time that work.
    ranger.settle();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& box : d.queries)
            ranger.query(box, [&](const Ranger::Entry& entry) { hits += entry.value >= 0; });
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * queries);
}

template <int count>
void BM_QueryRtree(benchmark::State& state)
{
    const Data& d = data(count);
    bgi::rtree<BgValue, bgi::quadratic<16>> tree;
    for (int i = 0; i < count; ++i)
        tree.insert(BgValue(to_box(d.rects[static_cast<std::size_t>(i)]), i));
    std::vector<BgValue> found;
    for (auto _ : state) {
        int hits = 0;
        for (const auto& box : d.queries) {
            found.clear();
            tree.query(bgi::intersects(to_box(box)), std::back_inserter(found));
            hits += static_cast<int>(found.size());
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * queries);
}

} // namespace

#define BRANNOC_HASHRANGER_SIZE(count)                                                                        \
    BENCHMARK_TEMPLATE(BM_RebuildOurs, count)->Name("hashranger/rebuild_" #count "/ours");                     \
    BENCHMARK_TEMPLATE(BM_RebuildRtree, count)->Name("hashranger/rebuild_" #count "/rtree");                   \
    BENCHMARK_TEMPLATE(BM_RebuildRtreePacked, count)->Name("hashranger/rebuild_" #count "/rtree_packed");      \
    BENCHMARK_TEMPLATE(BM_QueryOurs, count)->Name("hashranger/point_queries_" #count "/ours");                 \
    BENCHMARK_TEMPLATE(BM_QueryRtree, count)->Name("hashranger/point_queries_" #count "/rtree")

BRANNOC_HASHRANGER_SIZE(1000);
BRANNOC_HASHRANGER_SIZE(10000);
BRANNOC_HASHRANGER_SIZE(100000);
