/*
 * Checks a profiler that times nested scopes into a tree of nodes and writes the tree as an
 * indented report, and then the clock behind it. The profiler tests install a clock of their own,
 * so times do not depend on the machine. That clock must be made before a test's first scope and
 * outlive its last, because installing and removing it empties the tree. Results are read either
 * from the report's text or from the nodes below the root.
 */
#include "nelvo/profiler.h"

#include "nelvo/profile_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

namespace profiler_test {

namespace {

using namespace nelvo;

// A clock that moves only when told to, at 1000 ticks a second (a tick is a
// millisecond); installed with an empty tree for one test.
class ManualClock : public ProfileClock {
public:
    ManualClock() : m_previous(set_profile_clock(this)) { Profiler::clear_for_testing(); }
    ~ManualClock() override
    {
        // The previous clock goes back before this object ends, so that no later scope reads a
        // destroyed clock. The tree is cleared as well, because its times are in this clock's
        // ticks.
        set_profile_clock(m_previous);
        Profiler::clear_for_testing();
    }
    std::uint64_t now() override { return ticks; }
    std::uint64_t ticks_per_second() override { return 1000; }
    void advance(std::uint64_t milliseconds) { ticks += milliseconds; }

    std::uint64_t ticks = 0;

private:
    // Declared after ticks and so initialised after it: ticks is already 0 when the constructor
    // installs this clock. Moving this field above ticks would break that order.
    ProfileClock* m_previous;
};

// A clock that moves one tick at every reading, so that the profiler's own
// cost is never zero.
class TickingClock : public ManualClock {
public:
    // Answers the old value and then moves on, so two readings differ unless a test sets ticks
    // itself.
    std::uint64_t now() override { return ticks++; }
};

std::string report(float minimum)
{
    std::ostringstream out;
    Profiler::write_report(out, minimum);
    return out.str();
}

bool has_line(const std::string& text, const std::string& line)
{
    // The line breaks on both sides make only a whole line match, indentation included; the one
    // put before the text lets its first line match too.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Names in one array: their nodes are ordered as the names stand.
const char names[][16] = {"Outer", "A", "B", "C", "Small", "Deep", "Lead", "Hi", "Marked"};
// Nodes are told apart by the address of their name, so every scope meant for one node must pass
// the same pointer.
const char* const outer = names[0];
const char* const a = names[1];
const char* const b = names[2];
const char* const c = names[3];

TEST(Profiler, ASmallTreeReport)
{
    ManualClock clock;
    {
        ProfileScope scope(outer, false, false);
        for (int i = 0; i < 3; ++i) {
            ProfileScope inner(a, false, false);
            clock.advance(100);
        }
        {
            ProfileScope inner(b, false, false);
            clock.advance(150);
            // Opened inside B and closed before it, so its 50 milliseconds count for both: B gets
            // 150 + 50 = 200 and C gets 50.
            ProfileScope deeper(c, false, false);
            clock.advance(50);
        }
        clock.advance(500);
    }
    // Outer takes 300 + 200 + 500 = 1000 milliseconds. The first percentage is a node's share of
    // all time, the one in brackets the share of its own time spent in its children: (300 + 200) /
    // 1000 is 50 % for Outer, 50 / 200 is 25 % for B. A and C have no children and so no brackets.
    EXPECT_EQ(report(1.0f),
              "Time lost on profile: 0\n"
              "all: 100.00%[100.00]. time: 1.00\n"
              "  Outer: 100.00%[50.00]. time: 1.00. n: 1. average: 1000.00\n"
              "    A: 30.00%. time: 0.30. n: 3. average: 100.00\n"
              "    B: 20.00%[25.00]. time: 0.20. n: 1. average: 200.00\n"
              "      C: 5.00%. time: 0.05. n: 1. average: 50.00\n");
    // Asking again gives the same report: nothing is counted twice.
    EXPECT_EQ(report(1.0f), report(1.0f));
    // With minimum 0 the cost measurement made at the first scope shows too.
    EXPECT_TRUE(has_line(report(0.0f),
                         "    one_profile_time_measure: 0.00%. time: 0.00. n: 100. average: 0.00"));
}

TEST(ProfilerThreads, AScopeOnAnotherThreadMeasuresNothing)
{
    ManualClock clock;
    static const char here[] = "Here";
    static const char worker_name[] = "OnTheWorker";
    // Stays open while the worker runs, so a worker's scope measured by mistake would have an open
    // node to land under.
    ProfileScope scope(here, false, false);
    std::thread worker([] {
        ProfileScope elsewhere(worker_name, false, false);
        EXPECT_FALSE(elsewhere.active());
    });
    worker.join();
    clock.advance(10);
    scope.leave();
    const std::string text = report(0.0f);
    EXPECT_NE(text.find("  Here: "), std::string::npos) << text;
    EXPECT_EQ(text.find("OnTheWorker"), std::string::npos) << text;
}

TEST(Profiler, CountAndAverage)
{
    ManualClock clock;
    static const char work[] = "Work";
    for (int i = 0; i < 4; ++i) {
        ProfileScope scope(work, false, false);
        clock.advance(500);
    }
    std::string text = report(0.0f);
    std::size_t line = text.find("  Work: ");
    ASSERT_NE(line, std::string::npos) << text;
    // Only the end of the line is compared, which leaves the percentages out of this test: 4
    // visits of 500 milliseconds average 500.
    std::string work_line = text.substr(line, text.find('\n', line) - line);
    const std::string tail = ". n: 4. average: 500.00";
    ASSERT_GE(work_line.size(), tail.size());
    EXPECT_EQ(work_line.substr(work_line.size() - tail.size()), tail) << work_line;
}

TEST(Profiler, TheMinimumHidesSmallNodesUnlessHighlighted)
{
    ManualClock clock;
    {
        ProfileScope scope(outer, false, false);
        // With the three blocks of 5 milliseconds below, the whole is 1000, which makes each block
        // 0.5 % and puts it under the report's minimum of 1.
        clock.advance(985);
        {
            ProfileScope small(names[4], false, false);  // 0.5 %, nothing marked below
            clock.advance(4);
            ProfileScope deep(names[5], false, false);
            clock.advance(1);
        }
        {
            ProfileScope lead(names[6], false, false);  // 0.5 %, leads to a highlighted node
            clock.advance(4);
            ProfileScope hi(names[7], true, false);
            clock.advance(1);
        }
        {
            ProfileScope marked(names[8], true, false);  // 0.5 %, highlighted itself
            clock.advance(5);
        }
    }
    std::string text = report(1.0f);
    EXPECT_EQ(text.find("Small:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Deep:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Lead:"), std::string::npos) << text;
    // Hi shows although its parent Lead is hidden, and keeps the indentation of its own depth. Its
    // 1 millisecond is 0.001 seconds and prints as 0.00.
    EXPECT_TRUE(has_line(text, "      Hi: 0.10%. time: 0.00. n: 1. average: 1.00")) << text;
    EXPECT_TRUE(has_line(text, "    Marked: 0.50%. time: 0.01. n: 1. average: 5.00")) << text;

    std::string everything = report(0.0f);
    // Small holds its own 4 milliseconds and Deep's 1, so its child takes 1 / 5 = 20 % of it.
    EXPECT_TRUE(has_line(everything, "    Small: 0.50%[20.00]. time: 0.01. n: 1. average: 5.00"))
        << everything;
    EXPECT_TRUE(has_line(everything, "      Deep: 0.10%. time: 0.00. n: 1. average: 1.00"));
}

TEST(Profiler, EqualTextsInDistinctArraysAreDistinctNodes)
{
    ManualClock clock;
    static const char first[] = "Same";
    static const char second[] = "Same";
    // Equal string literals may share one address, but two arrays may not. The test rests on that,
    // so it is asserted first.
    ASSERT_NE(static_cast<const void*>(first), static_cast<const void*>(second));
    {
        ProfileScope scope(first, false, false);
        clock.advance(10);
    }
    {
        ProfileScope scope(second, false, false);
        clock.advance(30);
    }
    {
        ProfileScope scope(first, false, false);
        clock.advance(10);
    }
    const ProfileNode& root = Profiler::root();
    ASSERT_EQ(root.children.count(first), 1u);
    ASSERT_EQ(root.children.count(second), 1u);
    // The third scope found the first node again: 2 visits of 10 ticks each.
    EXPECT_EQ(root.children.at(first).count, 2u);
    EXPECT_EQ(root.children.at(first).total, 20u);
    EXPECT_EQ(root.children.at(second).count, 1u);
    EXPECT_EQ(root.children.at(second).total, 30u);
}

TEST(Profiler, ARootScopeMeasuresUnderTheRoot)
{
    ManualClock clock;
    ProfileScope scope(outer, false, false);
    {
        // The third argument puts this scope directly under the root, although Outer is open
        // around it.
        ProfileScope apart(a, false, true);
        clock.advance(5);
    }
    const ProfileNode& root = Profiler::root();
    ASSERT_EQ(root.children.count(a), 1u);
    EXPECT_EQ(root.children.at(a).total, 5u);
    EXPECT_EQ(root.children.at(outer).children.count(a), 0u);
}

TEST(Profiler, ReenteringAnOpenScopeCountsOnce)
{
    ManualClock clock;
    ProfileScope scope(outer, false, false);
    clock.advance(100);
    // Entering an open scope neither restarts its time nor adds a visit, so both hundreds count in
    // one visit.
    scope.enter();
    clock.advance(100);
    scope.leave();
    const ProfileNode& node = Profiler::root().children.at(outer);
    EXPECT_EQ(node.count, 1u);
    EXPECT_EQ(node.total, 200u);
    scope.leave();  // closed already: nothing more
    EXPECT_EQ(node.total, 200u);
    // After a leave, entering is a new visit that adds to the same node: 200 + 50 = 250.
    scope.enter();
    clock.advance(50);
    scope.leave();
    EXPECT_EQ(node.count, 2u);
    EXPECT_EQ(node.total, 250u);
}

TEST(Profiler, ResetZeroesTheTreeAndKeepsOpenScopesAtOne)
{
    ManualClock clock;
    ProfileScope scope(outer, false, false);
    for (int i = 0; i < 3; ++i) {
        ProfileScope inner(a, false, false);
        clock.advance(100);
    }
    clock.advance(200);
    // Outer has run for 500 milliseconds and is still open, so it starts again from zero time as
    // one visit. The closed inner node drops to no visits but stays in the tree, where at() still
    // finds it.
    Profiler::reset();
    const ProfileNode& node = Profiler::root().children.at(outer);
    EXPECT_EQ(node.count, 1u);
    EXPECT_EQ(node.total, 0u);
    EXPECT_EQ(node.children.at(a).count, 0u);
    EXPECT_EQ(node.children.at(a).total, 0u);

    clock.advance(300);  // only the time after the reset counts
    // The report counts the running time of a scope that is still open, here the 300 milliseconds
    // since the reset.
    EXPECT_TRUE(has_line(report(1.0f), "  Outer: 100.00%[0.00]. time: 0.30. n: 1. average: 300.00"));
}

TEST(Profiler, NoTimeAtAllGivesZeroPercent)
{
    ManualClock clock;
    {
        ProfileScope scope(outer, false, false);
    }
    std::string text = report(0.0f);
    // The shares would be 0 / 0 here and must print as 0.00. Outer has brackets without an inner
    // scope in this test, because the cost measurement made at the first scope hangs below it.
    EXPECT_TRUE(has_line(text, "all: 0.00%[0.00]. time: 0.00")) << text;
    EXPECT_TRUE(has_line(text, "  Outer: 0.00%[0.00]. time: 0.00. n: 1. average: 0.00")) << text;
}

TEST(Profiler, ACostAboveTheMeasuredTimeNeverWrapsAround)
{
    TickingClock clock;
    {
        ProfileScope scope(outer, false, false);
        ProfileScope inner(a, false, false);
    }
    {
        // The clock goes back while a scope is open.
        ProfileScope scope(b, false, false);
        // The scope opened at a later reading than it will close at, so a plain unsigned
        // difference would wrap to an enormous time.
        clock.ticks = 0;
    }
    std::string text = report(0.0f);
    std::istringstream lines(text);
    std::string line;
    // Skips the line of lost time, which has no percentage; on the others it follows the first ":
    // ".
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        double percent = std::strtod(line.c_str() + colon + 2, nullptr);
        EXPECT_GE(percent, 0.0) << line;
        EXPECT_LE(percent, 100.0) << line;
        std::size_t time = line.find("time: ");
        ASSERT_NE(time, std::string::npos) << line;
        // A tick is a thousandth of a second, so a wrapped 64-bit difference would be far above 10
        // seconds.
        EXPECT_LT(std::strtod(line.c_str() + time + 6, nullptr), 10.0) << line;
    }
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

TEST(ProfileClock, WithoutAUsableCounterTheMonotonicClock)
{
    CpuInfo none;
    // Forces the fallback whatever counter the machine has.
    none.counter_usable = false;
    SystemProfileClock clock(none);
    EXPECT_EQ(clock.source(), SystemProfileClock::Source::monotonic);
    EXPECT_EQ(clock.ticks_per_second(), 1000000000u);
    // The clock's reading is taken between two direct ones and must lie between them, which checks
    // both source and unit without a tolerance.
    timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    std::uint64_t reading = clock.now();
    timespec after;
    clock_gettime(CLOCK_MONOTONIC, &after);
    auto nanoseconds = [](const timespec& at) {
        return static_cast<std::uint64_t>(at.tv_sec) * 1000000000u +
               static_cast<std::uint64_t>(at.tv_nsec);
    };
    EXPECT_GE(reading, nanoseconds(before));
    EXPECT_LE(reading, nanoseconds(after));
}

TEST(ProfileClock, TheSystemsClockAnswersAFrequency)
{
    const CpuInfo& cpu = CpuInfo::get();
    // This is the system's clock because each ManualClock has put the previous one back.
    ProfileClock& clock = profile_clock();
    EXPECT_GT(clock.ticks_per_second(), 0u);
    std::uint64_t first = clock.now();
    // Two readings may fall within one tick, so equal values are accepted.
    EXPECT_GE(clock.now(), first);
#if defined(__x86_64__)
    if (cpu.has_cpuid) {
        EXPECT_FALSE(cpu.basic_leaves.empty());
        // Only with a usable counter must the clock run at the counter's frequency.
        if (cpu.counter_usable) {
            EXPECT_EQ(clock.ticks_per_second(), cpu.counter_frequency);
        }
    }
#else
    EXPECT_FALSE(cpu.counter_usable);
#endif
}

} // namespace

} // namespace profiler_test
