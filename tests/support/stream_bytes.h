#pragma once
// Builds the bytes of an object stream by hand, field by field, for golden
// files and damaged inputs: plain values, texts, factory references with the
// stream's own numbering (ids from 1 in order of first use) and shared-object
// records whose body length is filled in after the body, as the writer does.
//
//     StreamBytes bytes;
//     bytes.header().u32(0).u32(1);
//     bytes.object(2, "class nelvo::brannoc::core::Profile", [](StreamBytes& body) {
//         body.u32(0).text("Ann").u32(0);
//     });
//     bytes.count(3);
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace testing_support {

class StreamBytes {
public:
    template <class T>
    StreamBytes& raw(T value)
    {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        m_data.append(bytes, sizeof value);
        return *this;
    }
    StreamBytes& u8(std::uint8_t value) { return raw(value); }
    StreamBytes& u32(std::uint32_t value) { return raw(value); }
    StreamBytes& i32(std::int32_t value) { return raw(value); }
    StreamBytes& f32(float value) { return raw(value); }
    StreamBytes& bytes(const std::string& data)
    {
        m_data += data;
        return *this;
    }
    // The bytes of another builder (its factory numbering is not taken).
    StreamBytes& append(const StreamBytes& other) { return bytes(other.m_data); }
    // A stream string: u32 length, then the bytes.
    StreamBytes& text(const std::string& value)
    {
        u32(static_cast<std::uint32_t>(value.size()));
        return bytes(value);
    }

    // The 17 header characters and the flags word (2: bodies carry lengths).
    StreamBytes& header(std::uint32_t flags = 2) { return bytes("nelvo::io::Stream").u32(flags); }

    // A name's first use: 0, its length and its bytes (it takes the next id);
    // later uses: its id.
    StreamBytes& factory(const std::string& name)
    {
        auto known = m_ids.find(name);
        if (known != m_ids.end())
            return u32(known->second);
        std::uint32_t id = static_cast<std::uint32_t>(m_ids.size()) + 1;
        m_ids[name] = id;
        return u32(0).text(name);
    }
    // The id name has, or 0 when it was not used yet.
    std::uint32_t id_of(const std::string& name) const
    {
        auto known = m_ids.find(name);
        return known == m_ids.end() ? 0 : known->second;
    }

    // The object part of a new object: its key, its class's factory
    // reference, the body length and the body that write_body appends.
    template <class Body>
    StreamBytes& object(std::uint32_t key, const std::string& class_name, Body write_body)
    {
        u32(key).factory(class_name);
        std::size_t length_at = m_data.size();
        u32(0);
        std::size_t body_at = m_data.size();
        write_body(*this);
        std::uint32_t length = static_cast<std::uint32_t>(m_data.size() - body_at);
        std::memcpy(&m_data[length_at], &length, sizeof length);
        return *this;
    }
    // The count part on first use: its key, "long", the size 4 and the count 0.
    StreamBytes& count(std::uint32_t key) { return u32(key).factory("long").u32(4).u32(0); }
    // A whole shared-object record of a new object.
    template <class Body>
    StreamBytes& shared(std::uint32_t key, const std::string& class_name, Body write_body,
                        std::uint32_t count_key)
    {
        return object(key, class_name, write_body).count(count_key);
    }
    // The record of an object written before: its two keys alone.
    StreamBytes& shared_again(std::uint32_t key, std::uint32_t count_key) { return u32(key).u32(count_key); }
    // The empty pointer: key 0 for the object and for the count.
    StreamBytes& null_shared() { return u32(0).u32(0); }

    const std::string& data() const { return m_data; }
    std::size_t size() const { return m_data.size(); }

private:
    std::string m_data;
    std::map<std::string, std::uint32_t> m_ids;
};

} // namespace testing_support
