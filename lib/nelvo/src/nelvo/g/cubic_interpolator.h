#pragma once
// A cubic Hermite spline through values keyed by a time, shaped by tension,
// continuity and bias (the Kochanek–Bartels controls), with optional tangents
// at both ends. The ghosts and the fairy float along such curves.
//
//     nelvo::g::CubicInterpolator<nelvo::math::Vector2<float>> path;
//     path.add_key({0, 0}, 0.0f);
//     path.add_key({10, 5}, 1.0f);
//     auto p = path.value_at(0.5f);
//
// Between two keys the parameter runs linearly with the time and the
// tangents are used as they are, not scaled by the length of the interval.
#include "nelvo/io/object.h"

#include <cstdint>
#include <vector>

namespace nelvo::g {

template <class T>
class CubicInterpolator : public io::Object {
public:
    struct Key {
        T value{};
        float time = 0.0f;
        T out_tangent{};
        T in_tangent{};
    };

    // Appends a key; the tangents are computed again before the next value.
    void add_key(const T& value, float time);
    // Drops every key.
    void clear_keys();
    const std::vector<Key>& keys() const { return m_keys; }
    bool empty() const { return m_keys.empty(); }
    // The time of the last key (0 without keys).
    float last_time() const { return m_keys.empty() ? 0.0f : m_keys.back().time; }

    void set_bias(float bias) { m_bias = bias; m_prepared = false; }
    void set_tension(float tension) { m_tension = tension; m_prepared = false; }
    void set_continuity(float continuity) { m_continuity = continuity; m_prepared = false; }
    float bias() const { return m_bias; }
    float tension() const { return m_tension; }
    float continuity() const { return m_continuity; }
    // The first key's outgoing and the last key's incoming tangent; without
    // them each end takes the difference to its neighbour.
    void set_start_tangent(const T& tangent);
    void set_end_tangent(const T& tangent);

    bool prepared() const { return m_prepared; }
    // Sorts the keys by time and computes every tangent.
    void prepare();
    // The value at time: the first value before the first key, the last at
    // or after the last key. Without keys, the zero value.
    T value_at(float time);

    // u32 version 1; bias, tension, continuity; the key count (0xFFFFFFFE:
    // the real count follows) and 28 bytes per key; the prepared flag and
    // both given-tangent flags, a byte each; the two end tangents.
    void write(io::OStream& stream) const override;
    // Reads the same form. The keys are read one by one while the stream
    // is good, so a count beyond what the stream holds fails it without
    // taking room for the count.
    void read(io::IStream& stream) override;

private:
    std::vector<Key> m_keys;
    float m_bias = 0.0f;
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    bool m_prepared = false;
    bool m_start_tangent_given = false;
    bool m_end_tangent_given = false;
    T m_start_tangent{};
    T m_end_tangent{};
};

} // namespace nelvo::g
