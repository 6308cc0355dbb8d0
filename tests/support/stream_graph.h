#pragma once
// The object graph of the stream benchmark: 100,000 nodes, every second one a
// leaf with a weight, each with a short name and a shared pointer to one of
// four shared parents. The benchmark builds it twice (our classes and
// cereal's); a test pins the bytes our streams write for it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

constexpr int stream_graph_objects = 100000;
constexpr int stream_graph_parents = 4;

template <class Node, class Leaf>
std::vector<std::shared_ptr<Node>> make_stream_graph(int count = stream_graph_objects)
{
    std::vector<std::shared_ptr<Node>> parents;
    for (int i = 0; i < stream_graph_parents; ++i) {
        auto parent = std::make_shared<Node>();
        parent->value = i;
        parent->name = "parent";
        parents.push_back(parent);
    }
    std::vector<std::shared_ptr<Node>> objects;
    objects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<Node> object;
        if (i % 2) {
            auto leaf = std::make_shared<Leaf>();
            leaf->weight = static_cast<float>(i) * 0.5f;
            object = leaf;
        } else {
            object = std::make_shared<Node>();
        }
        object->value = i;
        object->name = "item" + std::to_string(i % 100);
        object->next = parents[static_cast<std::size_t>(i % stream_graph_parents)];
        objects.push_back(object);
    }
    return objects;
}

} // namespace testing_support
