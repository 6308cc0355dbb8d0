#include "nelvo/profiler.h"

#include "nelvo/file.h"
#include "nelvo/profile_clock.h"

#include <atomic>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace nelvo {

namespace {

struct ProfilerState {
    ProfileNode root;
    ProfileScope* current = nullptr;
    std::uint64_t scope_overhead = 0;  // the cost of one scope, measured once
    bool overhead_measured = false;
    std::string report_file = "profile.log";
};

ProfilerState& state()
{
    // Never destroyed: scopes may close while global objects go.
    static ProfilerState& made = *new ProfilerState;
    return made;
}

// The tree is not locked: it belongs to the first thread that opens a scope
// (the entry's "Main" scope makes that the main thread). Scopes opened on any
// other thread, such as a loading worker that runs profiled code, measure
// nothing.
bool on_profiler_thread()
{
    static std::atomic<std::thread::id> owner{};
    thread_local const bool mine = [] {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id none;
        return owner.compare_exchange_strong(none, self) || none == self;
    }();
    return mine;
}

// Differences of clock readings and cost estimates stop at 0: a clock
// replaced while a scope is open, or a cost estimate above a measurement,
// must not wrap around to an absurd time.
std::uint64_t since(std::uint64_t later, std::uint64_t earlier)
{
    return later > earlier ? later - earlier : 0;
}

const char measure_name[] = "one_profile_time_measure";

// Ticks as seconds: whole milliseconds, times 0.001.
double seconds(std::uint64_t ticks, std::uint64_t per_second)
{
    if (per_second == 0)
        return 0;
    std::uint64_t milliseconds = ticks / per_second * 1000 + ticks % per_second * 1000 / per_second;
    return static_cast<double>(milliseconds) * 0.001;
}

// Takes the profiler's cost out of the node's time, depth first. The measured
// total stays as it is, so that every report subtracts the cost once.
void subtract_overhead(ProfileNode& node)
{
    std::uint64_t below = 0;
    for (auto& child : node.children) {
        subtract_overhead(child.second);
        below += child.second.overhead_subtree;
    }
    node.overhead_subtree = node.overhead_own + below;
    node.net = since(node.total, below);
}

void set_percent(ProfileNode& node, std::uint64_t root_net)
{
    node.percent =
        root_net ? static_cast<double>(node.net) * 100.0 / static_cast<double>(root_net) : 0.0;
    for (auto& child : node.children)
        set_percent(child.second, root_net);
}

void write_node(std::ostream& out, const ProfileNode& node, const char* name,
                const std::string& indent, double minimum, std::uint64_t per_second)
{
    char text[160];
    double node_seconds = seconds(node.net, per_second);
    if (node.highlighted || node.percent >= minimum) {
        if (node.children.empty()) {
            std::snprintf(text, sizeof text, "%0.2f%%. time: %0.2f", node.percent, node_seconds);
        } else {
            double children_seconds = 0;
            for (const auto& child : node.children)
                children_seconds += seconds(child.second.net, per_second);
            double share = node_seconds > 0 ? children_seconds * 100.0 / node_seconds : 0.0;
            std::snprintf(text, sizeof text, "%0.2f%%[%0.2f]. time: %0.2f", node.percent, share,
                          node_seconds);
        }
        out << indent << name << ": " << text;
        if (node.count > 0) {
            std::snprintf(text, sizeof text, ". n: %u. average: %0.2f", node.count,
                          node_seconds * 1000.0 / node.count);
            out << text;
        }
        out << '\n';
    }
    if (node.has_highlighted_descendant || node.percent >= minimum) {
        for (const auto& child : node.children)
            write_node(out, child.second, child.first, indent + "  ", minimum, per_second);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Scopes

ProfileScope::ProfileScope(const char* name, bool highlight, bool root)
    : m_name(name ? name : ""), m_highlight(highlight), m_root(root)
{
    enter();
}

void ProfileScope::enter()
{
    if (m_active || !on_profiler_thread())
        return;
    ProfileClock& clock = profile_clock();
    std::uint64_t start = clock.now();
    ProfilerState& profiler = state();

    m_parent = profiler.current;
    profiler.current = this;
    ProfileNode& parent_node = (!m_parent || m_root) ? profiler.root : *m_parent->m_node;
    m_node = &parent_node.children[m_name];
    m_node->active_scope = this;

    if (!profiler.overhead_measured) {
        // The cost of a scope, measured once: 100 scopes opened and closed,
        // less what their own enter and leave measured of themselves.
        profiler.overhead_measured = true;
        profiler.scope_overhead = 0;
        std::uint64_t measure_start = clock.now();
        for (int i = 0; i < 100; ++i)
            ProfileScope measure(measure_name, false, false);
        std::uint64_t elapsed = since(clock.now(), measure_start);
        profiler.scope_overhead =
            since(elapsed, m_node->children[measure_name].overhead_own) / 100;
    }

    if (m_highlight && !m_node->highlighted) {
        m_node->highlighted = true;
        for (ProfileScope* up = m_parent; up && !up->m_node->has_highlighted_descendant;
             up = up->m_parent)
            up->m_node->has_highlighted_descendant = true;
    }

    ++m_node->count;
    m_active = true;
    m_timer = clock.now();
    m_node->overhead_own += profiler.scope_overhead + since(m_timer, start);
}

void ProfileScope::leave()
{
    if (!m_node)
        return;
    ProfileClock& clock = profile_clock();
    std::uint64_t start = clock.now();
    if (m_active) {
        m_node->total += since(start, m_timer);
        m_node->active_scope = nullptr;
        state().current = m_parent;
        m_active = false;
    }
    m_node->overhead_own += since(clock.now(), start);
}

// ---------------------------------------------------------------------------
// The tree

void Profiler::update_open(ProfileNode& node)
{
    ProfileScope* scope = node.active_scope;
    if (!scope) {
        for (auto& child : node.children)
            update_open(child.second);
        return;
    }
    ProfileClock& clock = profile_clock();
    std::uint64_t start = clock.now();
    node.total += since(start, scope->m_timer);
    for (auto& child : node.children)
        update_open(child.second);
    scope->m_timer = clock.now();
    node.overhead_own += since(scope->m_timer, start);
}

void Profiler::reset_node(ProfileNode& node)
{
    node.total = 0;
    node.overhead_subtree = 0;
    node.overhead_own = 0;
    node.percent = 0;
    node.net = 0;
    node.count = 0;
    if (node.active_scope) {
        node.count = 1;
        node.active_scope->m_timer = profile_clock().now();
    }
    for (auto& child : node.children)
        reset_node(child.second);
}

void Profiler::reset() { reset_node(state().root); }

const ProfileNode& Profiler::root() { return state().root; }

void Profiler::write_report(std::ostream& out, float minimum_percent)
{
    ProfileNode& root = state().root;
    for (auto& child : root.children)
        update_open(child.second);

    // The root has no scope of its own: its time is its children's, summed
    // afresh for every report.
    root.total = 0;
    for (const auto& child : root.children)
        root.total += child.second.total;
    subtract_overhead(root);
    set_percent(root, root.net);

    std::uint64_t per_second = profile_clock().ticks_per_second();
    out << "Time lost on profile: " << seconds(root.overhead_subtree, per_second) << std::endl;
    write_node(out, root, "all", "", minimum_percent, per_second);
}

void Profiler::write_report(float minimum_percent)
{
    std::ostringstream text;
    write_report(text, minimum_percent);
    File file;
    if (!open_file(file, state().report_file.c_str(), mode_out | mode_truncate))
        return;
    std::string bytes = text.str();
    file.write(bytes.data(), bytes.size());
    file.close();
}

std::string Profiler::set_report_file_for_testing(std::string file)
{
    std::string previous = std::move(state().report_file);
    state().report_file = file.empty() ? std::string("profile.log") : std::move(file);
    return previous;
}

void Profiler::clear_for_testing()
{
    ProfilerState& profiler = state();
    if (profiler.current)
        return;
    profiler.root = ProfileNode();
    profiler.overhead_measured = false;
    profiler.scope_overhead = 0;
}

} // namespace nelvo
