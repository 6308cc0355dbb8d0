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

#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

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

// The graph of count objects, made once for each count.
const Ours& our_objects(int count = object_count)
{
    static std::map<int, Ours> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, testing_support::make_stream_graph<stream_objects::Node, stream_objects::Leaf>(count))
                    .first;
    return found->second;
}

const Theirs& their_objects(int count = object_count)
{
    static std::map<int, Theirs> made;
    auto found = made.find(count);
    if (found == made.end())
        found =
            made.emplace(count, testing_support::make_stream_graph<cereal_objects::Node, cereal_objects::Leaf>(count))
                .first;
    return found->second;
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

// Cereal writes into a string stream and reads from one; the copies of the
// bytes into and out of those streams are outside the timed work, as ours
// writes into and reads from a memory buffer in place.
void write_theirs(std::ostringstream& out, const Theirs& objects)
{
    cereal::BinaryOutputArchive archive(out);
    archive(objects);
}

Theirs read_theirs(std::istringstream& in)
{
    cereal::BinaryInputArchive archive(in);
    Theirs objects;
    archive(objects);
    return objects;
}

std::string bytes_of_theirs(const Theirs& objects)
{
    std::ostringstream out(std::ios::binary);
    write_theirs(out, objects);
    return out.str();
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
        std::ostringstream out(std::ios::binary);
        write_theirs(out, objects);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_CerealWrite)->Unit(benchmark::kMillisecond);

void BM_CerealRead(benchmark::State& state)
{
    const std::string bytes = bytes_of_theirs(their_objects());
    for (auto _ : state) {
        state.PauseTiming();
        std::istringstream in(bytes, std::ios::binary);
        state.ResumeTiming();
        Theirs objects = read_theirs(in);
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_CerealRead)->Unit(benchmark::kMillisecond);

// The processor time of the calling thread and its minor page faults: other
// programs on a shared machine neither add to nor take from either.
struct Usage {
    double seconds;
    long faults;

    static Usage now()
    {
        timespec clock{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &clock);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {static_cast<double>(clock.tv_sec) + static_cast<double>(clock.tv_nsec) * 1e-9,
                usage.ru_minflt};
    }
};

struct Best {
    double seconds = 1e9;
    long faults = 0;

    template <class Body>
    void time(Body body)
    {
        const Usage start = Usage::now();
        body();
        const Usage end = Usage::now();
        if (end.seconds - start.seconds < seconds) {
            seconds = end.seconds - start.seconds;
            faults = end.faults - start.faults;
        }
    }
};

// Both sides in one run, the best of a few rounds each (each side first in
// half of them), for graphs of
// 100,000, 300,000 and 1,000,000 objects: ours ÷ cereal in objects per
// second (above 1: ours is faster), each side's processor time an object,
// and the page faults of the best round of each (fresh memory is dear on
// virtual machines).
void BM_ObjectStreamRatioToCereal(benchmark::State& state)
{
    const int object_count = int(state.range(0));
    const Ours& ours = our_objects(object_count);
    const Theirs& theirs = their_objects(object_count);
    Best our_write, our_read, their_write, their_read;
    // Which side goes first alternates: the one that runs second finds the
    // heap the first one just freed, while the first may meet memory that
    // glibc gave back to the system and take each page afresh.
    bool ours_first = true;
    for (auto _ : state) {
        nelvo::io::MemBuf buffer;
        std::ostringstream out(std::ios::binary);
        auto write_both = [&] {
            if (ours_first) {
                our_write.time([&] { write_ours(buffer, ours); });
                their_write.time([&] { write_theirs(out, theirs); });
            } else {
                their_write.time([&] { write_theirs(out, theirs); });
                our_write.time([&] { write_ours(buffer, ours); });
            }
        };
        write_both();
        std::istringstream in(out.str(), std::ios::binary);
        if (ours_first) {
            our_read.time([&] { benchmark::DoNotOptimize(read_ours(buffer).size()); });
            their_read.time([&] { benchmark::DoNotOptimize(read_theirs(in).size()); });
        } else {
            their_read.time([&] { benchmark::DoNotOptimize(read_theirs(in).size()); });
            our_read.time([&] { benchmark::DoNotOptimize(read_ours(buffer).size()); });
        }
        ours_first = !ours_first;
    }
    state.counters["ours_write_per_s"] = object_count / our_write.seconds;
    state.counters["ours_read_per_s"] = object_count / our_read.seconds;
    state.counters["cereal_write_per_s"] = object_count / their_write.seconds;
    state.counters["cereal_read_per_s"] = object_count / their_read.seconds;
    state.counters["ours_write_us_per_object"] = our_write.seconds * 1e6 / object_count;
    state.counters["ours_read_us_per_object"] = our_read.seconds * 1e6 / object_count;
    state.counters["write_ratio"] = their_write.seconds / our_write.seconds;
    state.counters["read_ratio"] = their_read.seconds / our_read.seconds;
    state.counters["ours_write_faults"] = static_cast<double>(our_write.faults);
    state.counters["ours_read_faults"] = static_cast<double>(our_read.faults);
    state.counters["cereal_write_faults"] = static_cast<double>(their_write.faults);
    state.counters["cereal_read_faults"] = static_cast<double>(their_read.faults);
}
BENCHMARK(BM_ObjectStreamRatioToCereal)->Arg(100000)->Arg(300000)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectStreamRatioToCereal)->Arg(1000000)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
