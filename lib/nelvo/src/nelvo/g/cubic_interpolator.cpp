/*
 * Runs a smooth curve through timed values and stores it in a stream. Changes to the keys, the end
 * tangents or the shape settings lower m_prepared, and value_at calls prepare() when it finds the
 * flag down, so asking for a value may reorder the keys. Stored curves carry their tangents and
 * the flag, so one written prepared can be used after read without computing again.
 */
#include "nelvo/g/cubic_interpolator.h"

#include "nelvo/io/stream.h"
#include "nelvo/math/vector2.h"

#include <algorithm>

namespace nelvo::g {

namespace {

constexpr std::uint32_t stream_version = 1;

void write_value(io::OStream& stream, const math::Vector2<float>& value)
{
    stream << value.x << value.y;
}

void read_value(io::IStream& stream, math::Vector2<float>& value)
{
    stream >> value.x >> value.y;
}

// A flag byte: any non-zero byte is true (a bool never holds another value).
bool read_flag(io::IStream& stream)
{
    std::uint8_t byte = 0;
    stream >> byte;
    return byte != 0;
}

} // namespace

template <class T>
void CubicInterpolator<T>::add_key(const T& value, float time)
{
    // The two tangents are placeholders until prepare() fills them.
    m_keys.push_back({value, time, T{}, T{}});
    m_prepared = false;
}

template <class T>
void CubicInterpolator<T>::clear_keys()
{
    m_keys.clear();
    m_prepared = false;
}

template <class T>
void CubicInterpolator<T>::set_start_tangent(const T& tangent)
{
    m_start_tangent = tangent;
    m_start_tangent_given = true;
    m_prepared = false;
}

template <class T>
void CubicInterpolator<T>::set_end_tangent(const T& tangent)
{
    m_end_tangent = tangent;
    m_end_tangent_given = true;
    m_prepared = false;
}

template <class T>
void CubicInterpolator<T>::prepare()
{
    // Keys with equal times keep the order in which they were added, and value_at then takes the
    // last of them at that time.
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    // Set before the early return, so a curve with one key or none is not sorted again for every
    // value.
    m_prepared = true;
    const std::size_t n = m_keys.size();
    if (n < 2)
        return;
    m_keys.front().out_tangent = m_start_tangent_given ? m_start_tangent : m_keys[1].value - m_keys[0].value;
    m_keys.back().in_tangent = m_end_tangent_given ? m_end_tangent : m_keys[n - 1].value - m_keys[n - 2].value;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const T d_prev = m_keys[k].value - m_keys[k - 1].value;
        const T d_next = m_keys[k + 1].value - m_keys[k].value;
        const T a = d_prev * (1.0f + m_bias);
        const T b = d_next * (1.0f - m_bias);
        // With all three settings at 0 both tangents are the mean of the two differences: 2 and 4
        // give m = 1 and tangents of 3. Continuity 1 parts them into 4 going out and 2 coming in;
        // tension 1 makes both zero.
        const T m = (b - a) * 0.5f;
        m_keys[k].out_tangent = (a + m * (1.0f + m_continuity)) * (1.0f - m_tension);
        m_keys[k].in_tangent = (a + m * (1.0f - m_continuity)) * (1.0f - m_tension);
    }
}

template <class T>
T CubicInterpolator<T>::value_at(float time)
{
    if (!m_prepared)
        prepare();
    if (m_keys.empty())
        return T{};
    if (time < m_keys.front().time)
        return m_keys.front().value;
    // The first key after the time; keys are sorted, so a binary search.
    const auto next = std::upper_bound(m_keys.begin() + 1, m_keys.end(), time,
                                       [](float t, const Key& key) { return t < key.time; });
    if (next == m_keys.end())
        return m_keys.back().value;
    const Key& k1 = *next;
    const Key& k0 = *(next - 1);
    // The divisor is above zero even among keys with equal times, because k0.time <= time <
    // k1.time.
    const float u = (time - k0.time) / (k1.time - k0.time);
    const float u2 = u * u;
    const float u3 = u2 * u;
    // At u = 0 the weights are 1, 0, 0, 0, which gives k0's value exactly; at u = 0.5 they are 0.5
    // and 0.5 for the values, 0.125 and -0.125 for the tangents.
    return k0.value * (2.0f * u3 - 3.0f * u2 + 1.0f) + k0.out_tangent * (u3 - 2.0f * u2 + u) +
           k1.value * (3.0f * u2 - 2.0f * u3) + k1.in_tangent * (u3 - u2);
}

template <class T>
void CubicInterpolator<T>::write(io::OStream& stream) const
{
    stream << stream_version << m_bias << m_tension << m_continuity;
    stream.write_u32(static_cast<std::uint32_t>(m_keys.size()));
    for (const Key& key : m_keys) {
        write_value(stream, key.value);
        stream << key.time;
        write_value(stream, key.out_tangent);
        write_value(stream, key.in_tangent);
        // A failed stream ends the loop instead of being offered all the remaining keys.
        if (stream.failed())
            return;
    }
    stream << m_prepared << m_start_tangent_given << m_end_tangent_given;
    write_value(stream, m_start_tangent);
    write_value(stream, m_end_tangent);
}

template <class T>
void CubicInterpolator<T>::read(io::IStream& stream)
{
    // New keys are appended one by one, so the old ones must go first.
    m_keys.clear();
    std::uint32_t version = 0;
    stream >> version >> m_bias >> m_tension >> m_continuity;
    const bool complete = io::read_counted_into<Key>(
        stream,
        [&](Key& key) {
            read_value(stream, key.value);
            stream >> key.time;
            read_value(stream, key.out_tangent);
            read_value(stream, key.in_tangent);
        },
        [&](Key&& key) { m_keys.push_back(key); });
    if (!complete)
        return;
    // The order of these fields must mirror write().
    m_prepared = read_flag(stream);
    m_start_tangent_given = read_flag(stream);
    m_end_tangent_given = read_flag(stream);
    read_value(stream, m_start_tangent);
    read_value(stream, m_end_tangent);
}

// The member bodies are visible only here, so another value type needs its own line like this one,
// and write_value and read_value overloads for it.
template class CubicInterpolator<math::Vector2<float>>;

} // namespace nelvo::g
