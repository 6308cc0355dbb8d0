#pragma once
// The code profiler. A timing scope measures a block into a node of one
// process-wide tree; each distinct nesting path of scope names has its node.
// On request the tree is written to "profile.log": each node's share of the
// total, its time, its number of entries and the average, after the
// profiler's own cost is taken out.
//
//     void Game::update(float dt)
//     {
//         nelvo::ProfileScope scope("Game::update()", false, false);
//         ...
//     }
//
// The profiler belongs to the main thread: scopes are not locked. It is the
// first thread that opens a scope; a scope opened on any other thread
// measures nothing, so code that also runs on a worker may hold scopes.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

namespace nelvo {

class ProfileScope;

// One node of the tree; the root is written as "all".
struct ProfileNode {
    // Keyed by the name's address, not its text: two scopes with equal texts
    // in different arrays have separate nodes.
    std::map<const char*, ProfileNode> children;
    std::uint64_t total = 0;             // ticks measured in the node
    std::uint64_t overhead_subtree = 0;  // profiler cost in the node and below (report)
    std::uint64_t overhead_own = 0;      // profiler cost of the node's own scopes
    double percent = 0;                  // share of the root's time (report)
    std::uint32_t count = 0;             // entries
    bool highlighted = false;            // always written in the report
    bool has_highlighted_descendant = false;
    ProfileScope* active_scope = nullptr;
    std::uint64_t net = 0;               // total less the cost below it (report)
};

// One open timing scope, from its construction to its destruction.
class ProfileScope {
public:
    // name must stay valid for the whole run (a string literal). A root scope
    // measures into a child of the root, whatever scope is open around it;
    // a highlighted one is always written in the report.
    ProfileScope(const char* name, bool highlight, bool root);
    ~ProfileScope() { leave(); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

    // Entering an open scope again does nothing; leaving a closed one only
    // costs the call.
    void enter();
    void leave();

    bool active() const { return m_active; }
    const char* name() const { return m_name; }

private:
    friend class Profiler;

    ProfileNode* m_node = nullptr;
    ProfileScope* m_parent = nullptr;
    std::uint64_t m_timer = 0;
    const char* m_name;
    bool m_active = false;
    bool m_highlight;
    bool m_root;
};

class Profiler {
public:
    // Zeroes every node's measurements; a node with an open scope keeps the
    // count 1 and its scope starts timing again.
    static void reset();

    // Writes "profile.log" (through the writable-file locator, replacing it):
    // the nodes whose share is at least minimum_percent, or that are
    // highlighted, and the branches that lead to highlighted nodes.
    static void write_report(float minimum_percent);
    // The same report written to out.
    static void write_report(std::ostream& out, float minimum_percent);

    // The root node ("all").
    static const ProfileNode& root();

    // Forgets every node and the measured cost of a scope, as at the start of
    // the process; only while no scope is open. For tests.
    static void clear_for_testing();
    // Where write_report(float) writes in place of "profile.log" (empty:
    // "profile.log" again); answers the previous place. Test programs run
    // side by side from one folder, where their reports would meet. For tests.
    static std::string set_report_file_for_testing(std::string file);

private:
    static void update_open(ProfileNode& node);
    static void reset_node(ProfileNode& node);
};

} // namespace nelvo
