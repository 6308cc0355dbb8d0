#pragma once
// A small class hierarchy for the object-stream tests, the fuzz target and
// the benchmark: registered classes holding values, strings, lists and shared
// and weak pointers to each other; one class that is not registered; one
// whose read consumes too little; one whose write throws. Every object counts
// its constructions and destructions.
#include "nelvo/io/factory.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace stream_objects {

class Counted;

struct Counts {
    static inline int made = 0;
    static inline int destroyed = 0;
    static int alive() { return made - destroyed; }
    static void clear() { made = destroyed = 0; }

    // The living objects, kept only while tracking is on.
    static inline bool tracking = false;
    static inline std::set<Counted*> living;
};

class Counted : public nelvo::io::Object {
public:
    Counted() { made(); }
    Counted(const Counted&) : nelvo::io::Object() { made(); }
    ~Counted() override
    {
        ++Counts::destroyed;
        if (Counts::tracking)
            Counts::living.erase(this);
    }

private:
    void made()
    {
        ++Counts::made;
        if (Counts::tracking)
            Counts::living.insert(this);
    }
};

// Values, a string, a list of strings and two pointers to other nodes.
class Node : public Counted {
public:
    static constexpr const char type_name[] = "class stream_objects::Node";

    void write(nelvo::io::OStream& out) const override
    {
        out << std::uint8_t(0) << value << name;
        nelvo::io::write_string_list(out, tags.begin(), tags.end(), static_cast<std::uint32_t>(tags.size()));
        out << next << peer;
    }
    void read(nelvo::io::IStream& in) override
    {
        std::uint8_t version = 0;
        in >> version >> value >> name;
        nelvo::io::read_string_list(in, tags);
        in >> next >> peer;
    }

    std::int32_t value = 0;
    std::string name;
    std::vector<std::string> tags;
    std::shared_ptr<Node> next;
    std::weak_ptr<Node> peer;
};

// A node with a float of its own, after the node's fields.
class Leaf : public Node {
public:
    static constexpr const char type_name[] = "class stream_objects::Leaf";

    void write(nelvo::io::OStream& out) const override
    {
        Node::write(out);
        out << weight;
    }
    void read(nelvo::io::IStream& in) override
    {
        Node::read(in);
        in >> weight;
    }

    float weight = 0;
};

// Writes nothing at all.
class Empty : public Counted {
public:
    static constexpr const char type_name[] = "class stream_objects::Empty";
    void write(nelvo::io::OStream&) const override {}
    void read(nelvo::io::IStream&) override {}
};

// No factory of this class exists: readers skip it.
class Unknown : public Counted {
public:
    static constexpr const char type_name[] = "class stream_objects::Unknown";
    void write(nelvo::io::OStream& out) const override { out << std::uint32_t(0xA5A5A5A5) << std::string("lost"); }
    void read(nelvo::io::IStream& in) override
    {
        std::uint32_t mark = 0;
        std::string text;
        in >> mark >> text;
    }
};

// Writes eight bytes and reads four.
class Short : public Counted {
public:
    static constexpr const char type_name[] = "class stream_objects::Short";
    void write(nelvo::io::OStream& out) const override { out << std::uint32_t(1) << std::uint32_t(2); }
    void read(nelvo::io::IStream& in) override
    {
        std::uint32_t first = 0;
        in >> first;
    }
};

// Its write throws after a first field.
class Throwing : public Counted {
public:
    static constexpr const char type_name[] = "class stream_objects::Throwing";
    void write(nelvo::io::OStream& out) const override
    {
        out << std::uint32_t(7);
        throw std::runtime_error("write refused");
    }
    void read(nelvo::io::IStream& in) override
    {
        std::uint32_t value = 0;
        in >> value;
    }
};

// Releases the strong references that nodes hold to each other, so that
// cycles of them (a node that is its own next, say) go away.
inline void break_cycles()
{
    std::vector<std::shared_ptr<Node>> held;
    std::vector<Counted*> objects(Counts::living.begin(), Counts::living.end());
    for (Counted* object : objects) {
        if (!Counts::living.count(object))
            continue;
        if (auto* node = dynamic_cast<Node*>(object))
            held.push_back(std::move(node->next));
    }
    held.clear();
}

inline nelvo::Factory<Node> node_factory;
inline nelvo::Factory<Leaf> leaf_factory;
inline nelvo::Factory<Empty> empty_factory;
inline nelvo::Factory<Short> short_factory;
inline nelvo::Factory<Throwing> throwing_factory;

} // namespace stream_objects
