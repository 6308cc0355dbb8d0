// The hash ranger against Boost.Geometry's R-tree on the same 2,000
// rectangles (objects of a scrolling level) and 2,000 point queries (clicks
// and the hover test). "…/ours" and "…/rtree" pair up in
// tools/bench_ratios.py; above 1, ours is faster.
#include "nelvo/hashranger/hashranger.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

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

constexpr int count = 2000;

struct Data {
    std::vector<Ranger::Rect> rects;
    std::vector<Ranger::Rect> queries;
};

// A level of 3,200 × 1,200 with objects of 10 to 120 units and a few wide
// ones (floors, shelves); queries are points inside the level.
const Data& data()
{
    static const Data made = [] {
        Data d;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0, 3200), y(0, 1200), side(10, 120);
        for (int i = 0; i < count; ++i) {
            const float x0 = x(random), y0 = y(random);
            const float w = i % 100 == 0 ? 600 : side(random);
            d.rects.push_back({x0, y0, x0 + w, y0 + side(random)});
        }
        for (int i = 0; i < count; ++i) {
            const float px = x(random), py = y(random);
            d.queries.push_back({px, py, px, py});
        }
        return d;
    }();
    return made;
}

BgBox to_box(const Ranger::Rect& r)
{
    return BgBox(BgPoint(r.x0, r.y0), BgPoint(r.x1, r.y1));
}

void BM_RebuildOurs(benchmark::State& state)
{
    const Data& d = data();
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

void BM_RebuildRtree(benchmark::State& state)
{
    const Data& d = data();
    for (auto _ : state) {
        bgi::rtree<BgValue, bgi::quadratic<16>> tree;
        for (int i = 0; i < count; ++i)
            tree.insert(BgValue(to_box(d.rects[static_cast<std::size_t>(i)]), i));
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RebuildRtreePacked(benchmark::State& state)
{
    const Data& d = data();
    std::vector<BgValue> values;
    for (int i = 0; i < count; ++i)
        values.emplace_back(to_box(d.rects[static_cast<std::size_t>(i)]), i);
    for (auto _ : state) {
        bgi::rtree<BgValue, bgi::quadratic<16>> tree(values.begin(), values.end());
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_QueryOurs(benchmark::State& state)
{
    const Data& d = data();
    Ranger ranger(1.0f);
    for (int i = 0; i < count; ++i)
        ranger.insert(d.rects[static_cast<std::size_t>(i)], i);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& box : d.queries)
            ranger.query(box, [&](const Ranger::Entry& entry) { hits += entry.value >= 0; });
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_QueryRtree(benchmark::State& state)
{
    const Data& d = data();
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
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_RebuildOurs)->Name("hashranger/rebuild_2000/ours");
BENCHMARK(BM_RebuildRtree)->Name("hashranger/rebuild_2000/rtree");
BENCHMARK(BM_RebuildRtreePacked)->Name("hashranger/rebuild_2000/rtree_packed");
BENCHMARK(BM_QueryOurs)->Name("hashranger/point_queries_2000/ours");
BENCHMARK(BM_QueryRtree)->Name("hashranger/point_queries_2000/rtree");
