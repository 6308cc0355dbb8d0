// Writing and reading 100,000 small objects (two classes: an int, a float, a
// short string and a shared pointer to one of a few shared parents) through
// the object streams over a memory buffer, and the same data through cereal's
// binary archives with polymorphic types and shared-pointer tracking. The
// ratio benchmark reports ours ÷ cereal in objects per second (above 1: ours
// is faster), for writing and reading separately.
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include "tests/support/stream_graph.h"
#include "tests/support/stream_objects.h"

#include <benchmark/benchmark.h>
#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The same classes for cereal.
namespace cereal_objects {

struct Node {
    virtual ~Node() = default;
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(value, name, tags, next, peer);
    }
    std::int32_t value = 0;
    std::string name;
    std::vector<std::string> tags;
    std::shared_ptr<Node> next;
    std::weak_ptr<Node> peer;
};

struct Leaf : Node {
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(cereal::base_class<Node>(this), weight);
    }
    float weight = 0;
};

} // namespace cereal_objects

CEREAL_REGISTER_TYPE(cereal_objects::Leaf)
CEREAL_REGISTER_POLYMORPHIC_RELATION(cereal_objects::Node, cereal_objects::Leaf)

namespace {

constexpr int object_count = testing_support::stream_graph_objects;

using Ours = std::vector<std::shared_ptr<stream_objects::Node>>;
using Theirs = std::vector<std::shared_ptr<cereal_objects::Node>>;

const Ours& our_objects()
{
    static const Ours objects = testing_support::make_stream_graph<stream_objects::Node, stream_objects::Leaf>();
    return objects;
}

const Theirs& their_objects()
{
    static const Theirs objects = testing_support::make_stream_graph<cereal_objects::Node, cereal_objects::Leaf>();
    return objects;
}

void write_ours(nelvo::io::MemBuf& buffer, const Ours& objects)
{
    nelvo::io::OStream out(&buffer, nullptr);
    out << static_cast<std::uint32_t>(objects.size());
    for (const auto& object : objects)
        out << object;
}

Ours read_ours(nelvo::io::MemBuf& buffer)
{
    buffer.pubseekpos(0, std::ios_base::in);
    nelvo::io::IStream in(&buffer, nullptr);
    std::uint32_t count = 0;
    in >> count;
    Ours objects(count);
    for (auto& object : objects)
        in >> object;
    return objects;
}

std::string write_theirs(const Theirs& objects)
{
    std::ostringstream out(std::ios::binary);
    {
        cereal::BinaryOutputArchive archive(out);
        archive(objects);
    }
    return out.str();
}

Theirs read_theirs(const std::string& bytes)
{
    std::istringstream in(bytes, std::ios::binary);
    cereal::BinaryInputArchive archive(in);
    Theirs objects;
    archive(objects);
    return objects;
}

void BM_ObjectStreamWrite(benchmark::State& state)
{
    const Ours& objects = our_objects();
    for (auto _ : state) {
        nelvo::io::MemBuf buffer;
        write_ours(buffer, objects);
        benchmark::DoNotOptimize(buffer.size());
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_ObjectStreamWrite)->Unit(benchmark::kMillisecond);

void BM_ObjectStreamRead(benchmark::State& state)
{
    nelvo::io::MemBuf buffer;
    write_ours(buffer, our_objects());
    for (auto _ : state) {
        Ours objects = read_ours(buffer);
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_ObjectStreamRead)->Unit(benchmark::kMillisecond);

void BM_CerealWrite(benchmark::State& state)
{
    const Theirs& objects = their_objects();
    for (auto _ : state) {
        std::string bytes = write_theirs(objects);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_CerealWrite)->Unit(benchmark::kMillisecond);

void BM_CerealRead(benchmark::State& state)
{
    const std::string bytes = write_theirs(their_objects());
    for (auto _ : state) {
        Theirs objects = read_theirs(bytes);
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_CerealRead)->Unit(benchmark::kMillisecond);

template <class Body>
double seconds_of(Body body)
{
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides in one run, the best of a few rounds each: ours ÷ cereal in
// objects per second.
void BM_ObjectStreamRatioToCereal(benchmark::State& state)
{
    const Ours& ours = our_objects();
    const Theirs& theirs = their_objects();
    double our_write = 1e9, our_read = 1e9, their_write = 1e9, their_read = 1e9;
    for (auto _ : state) {
        nelvo::io::MemBuf buffer;
        our_write = std::min(our_write, seconds_of([&] { write_ours(buffer, ours); }));
        our_read = std::min(our_read, seconds_of([&] { benchmark::DoNotOptimize(read_ours(buffer).size()); }));
        std::string bytes;
        their_write = std::min(their_write, seconds_of([&] { bytes = write_theirs(theirs); }));
        their_read = std::min(their_read, seconds_of([&] { benchmark::DoNotOptimize(read_theirs(bytes).size()); }));
    }
    state.counters["ours_write_per_s"] = object_count / our_write;
    state.counters["ours_read_per_s"] = object_count / our_read;
    state.counters["cereal_write_per_s"] = object_count / their_write;
    state.counters["cereal_read_per_s"] = object_count / their_read;
    state.counters["write_ratio"] = their_write / our_write;
    state.counters["read_ratio"] = their_read / our_read;
}
BENCHMARK(BM_ObjectStreamRatioToCereal)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
