#pragma once
// The base of every class whose objects travel through object streams.
namespace nelvo::io {

class IStream;
class OStream;

class Object {
public:
    // Writes and reads the class's own fields, after those of its base.
    virtual void write(OStream& stream) const = 0;
    virtual void read(IStream& stream) = 0;
    virtual ~Object() = default;
};

} // namespace nelvo::io
