#pragma once
// The library's exception base, the record of a throw site, and the error
// details from which exception messages are built.
#include <cstddef>
#include <exception>
#include <string>

namespace nelvo {

// Where a failure was raised. Built at the throw site with NELVO_HERE.
struct SourceLocation {
    const char* file = nullptr;     // may be null or empty
    int line = 0;                   // 0: no line given
    const char* function = nullptr; // may be null or empty

    // "file(line) : function : ", each piece only when it is given.
    std::string text() const;
};

#define NELVO_HERE (::nelvo::SourceLocation{__FILE__, __LINE__, __PRETTY_FUNCTION__})

// An attachable error detail. It never owns what it points to: details live on
// the stack at the throw site and an exception copies their text at once.
class ErrorInfo {
public:
    explicit ErrorInfo(const char* context = nullptr, const ErrorInfo* inner = nullptr)
        : context(context), inner(inner) {}
    virtual ~ErrorInfo() = default;

    // Writes the detail into buffer (at most size characters, zero included)
    // and answers the number of characters written. The inner detail comes
    // first, then the context as " ('context')".
    virtual std::size_t text(char* buffer, std::size_t size) const;

    const char* context;     // the thing concerned (a file or stream name)
    const ErrorInfo* inner;  // the cause, when known
};

// A detail with a fixed text of its own, written before the inner detail and
// the context.
class TextualErrorInfo : public ErrorInfo {
public:
    explicit TextualErrorInfo(const char* text, const char* context = nullptr,
                              const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), m_text(text) {}

    std::size_t text(char* buffer, std::size_t size) const override;

private:
    const char* m_text;
};

// A detail holding a system error number (errno); its text is the system's
// message for that number. A code of 0 takes the calling thread's last error.
class SystemErrorInfo : public ErrorInfo {
public:
    explicit SystemErrorInfo(unsigned code = 0, const char* context = nullptr,
                             const ErrorInfo* inner = nullptr);

    void set_code(unsigned code);
    unsigned code() const { return m_code; }

    std::size_t text(char* buffer, std::size_t size) const override;

private:
    unsigned m_code;
};

// Base of every error thrown by the library and the code built on it.
class Exception : public std::exception {
public:
    static constexpr std::size_t message_capacity = 2048;

    Exception() noexcept;
    explicit Exception(const char* message) noexcept;
    explicit Exception(const ErrorInfo& info) noexcept;
    Exception(const Exception& other) noexcept;
    Exception& operator=(const Exception& other) noexcept;
    ~Exception() override;

    // The message; when none was set, the type caption ("class nelvo::Exception"),
    // filled in once on first use.
    const char* what() const noexcept override;

    // Writes the class's caption into buffer (message_capacity characters).
    virtual void describe(char* buffer) const noexcept;

private:
    mutable char m_message[message_capacity];
};

// Copies source into a buffer of size characters, cut so that the
// terminating zero fits; answers the characters copied.
std::size_t copy_bounded(char* buffer, std::size_t size, const char* source) noexcept;

} // namespace nelvo
