/*
 * Checks how error details become text and what exceptions answer from what(). Details are chained
 * by pointers to an inner detail, and text() renders the chain into a buffer of the caller. An
 * Exception takes its text from such a chain or from a plain message, and with no text it answers
 * a caption with its class name. The remaining tests cover source locations and the class names
 * used in captions.
 */
#include "nelvo/exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace nelvo {
// A derived kind, to see that the caption names the real class.
class SampleFailure : public Exception {
public:
    using Exception::Exception;
};
} // namespace nelvo

namespace {

std::string text_of(const nelvo::ErrorInfo& info, std::size_t size = 512)
{
    // The filling exposes a missing end zero: strlen would then run on to the string's own end,
    // 512 by default, and differ from the returned length.
    std::string buffer(size, '#');
    std::size_t length = info.text(buffer.data(), size);
    EXPECT_EQ(length, std::strlen(buffer.c_str()));
    return buffer.c_str();
}

TEST(Exception, WithoutMessageWhatIsTheTypeCaption)
{
    nelvo::Exception plain;
    EXPECT_STREQ(plain.what(), "class nelvo::Exception");
    const char* first = plain.what();
    // Compares the addresses, not the characters: a second call must leave the pointer from the
    // first one valid and unchanged.
    EXPECT_EQ(plain.what(), first);
    EXPECT_STREQ(plain.what(), "class nelvo::Exception");

    nelvo::SampleFailure derived;
    EXPECT_STREQ(derived.what(), "class nelvo::SampleFailure");
    nelvo::Exception empty_text("");
    EXPECT_STREQ(empty_text.what(), "class nelvo::Exception");
    nelvo::Exception null_text(static_cast<const char*>(nullptr));
    EXPECT_STREQ(null_text.what(), "class nelvo::Exception");
}

TEST(Exception, LongMessagesAreCutTo2047)
{
    std::string long_text(3000, 'm');
    // One odd letter makes a shifted copy differ; 3000 equal letters would hide it.
    long_text[100] = 'X';
    nelvo::Exception e(long_text.c_str());
    std::string what = e.what();
    EXPECT_EQ(what.size(), 2047u);
    EXPECT_EQ(what, long_text.substr(0, 2047));

    nelvo::Exception copy(e);
    EXPECT_EQ(std::string(copy.what()), what);
}

TEST(ErrorInfo, ChainsRenderInnerThenContext)
{
    nelvo::TextualErrorInfo io("i/o error");
    // This detail has no text of its own, only a context, which follows the inner text in brackets
    // and quotes.
    nelvo::ErrorInfo file("saves/profiles.dat", &io);
    EXPECT_EQ(text_of(file), "i/o error ('saves/profiles.dat')");

    nelvo::TextualErrorInfo with_context("bad header", "level.dat");
    EXPECT_EQ(text_of(with_context), "bad header ('level.dat')");

    // Own text first, then the inner detail, then the context.
    nelvo::TextualErrorInfo outer("read failed: ", "stream", &with_context);
    EXPECT_EQ(text_of(outer), "read failed: bad header ('level.dat') ('stream')");

    nelvo::ErrorInfo nothing;
    EXPECT_EQ(text_of(nothing), "");

    nelvo::Exception from_detail(file);
    EXPECT_STREQ(from_detail.what(), "i/o error ('saves/profiles.dat')");
}

TEST(ErrorInfo, TextIsBoundedAndZeroTerminated)
{
    nelvo::TextualErrorInfo detail("0123456789", "ctx");
    char small[6];
    // Six bytes hold five characters and the end zero; the returned length leaves the zero out.
    EXPECT_EQ(detail.text(small, sizeof small), 5u);
    EXPECT_STREQ(small, "01234");

    // Ten digits and the space before the context fill 11 of the 12 bytes, so the cut falls
    // between the text and its context.
    char fits_text_only[12];
    EXPECT_EQ(detail.text(fits_text_only, sizeof fits_text_only), 11u);
    EXPECT_STREQ(fits_text_only, "0123456789 ");

    EXPECT_EQ(detail.text(nullptr, 10), 0u);
    char untouched = 'u';
    EXPECT_EQ(detail.text(&untouched, 0), 0u);
    EXPECT_EQ(untouched, 'u');
}

TEST(SystemErrorInfo, ShowsTheSystemTextOfAFailedOpen)
{
    FILE* file = std::fopen("/nonexistent-folder-for-tests/file.txt", "rb");
    ASSERT_EQ(file, nullptr);
    // Must follow the failed open closely, before another call changes errno.
    nelvo::SystemErrorInfo last(0, "file.txt");  // 0: the last error of this thread
    EXPECT_EQ(last.code(), unsigned(ENOENT));
    // The system's wording can vary, so it is asked for and not written out.
    EXPECT_EQ(text_of(last), std::string(std::strerror(ENOENT)) + " ('file.txt')");

    nelvo::SystemErrorInfo explicit_code(EACCES);
    EXPECT_EQ(text_of(explicit_code), std::strerror(EACCES));
    errno = EEXIST;
    explicit_code.set_code(0);
    EXPECT_EQ(explicit_code.code(), unsigned(EEXIST));
}

TEST(SourceLocation, TextShowsOnlyWhatIsGiven)
{
    EXPECT_EQ((nelvo::SourceLocation{"a.cpp", 12, "ns::f"}.text()), "a.cpp(12) : ns::f : ");
    EXPECT_EQ((nelvo::SourceLocation{"a.cpp", 0, ""}.text()), "a.cpp(0) : ");
    // Without a file name the line number is dropped too, as it would mean nothing alone.
    EXPECT_EQ((nelvo::SourceLocation{nullptr, 5, "g"}.text()), "g : ");
    EXPECT_EQ((nelvo::SourceLocation{}.text()), "");
    nelvo::SourceLocation here = NELVO_HERE;
    // The path before the file name depends on the build, so only the name is looked for.
    EXPECT_NE(std::string(here.file).find("exception_test.cpp"), std::string::npos);
    EXPECT_GT(here.line, 0);
}

} // namespace

#include "nelvo/demangle.h"

#include <stdexcept>

namespace exception_test {

namespace {

TEST(Demangle, CaptionsAreQualifiedClassNames)
{
    EXPECT_EQ(nelvo::class_caption(typeid(std::runtime_error)), "class std::runtime_error");
    EXPECT_EQ(nelvo::class_caption(typeid(nelvo::SampleFailure)), "class nelvo::SampleFailure");
    // A text that cannot be demangled comes back unchanged, and a null pointer gives an empty
    // text.
    EXPECT_EQ(nelvo::demangle("not a mangled name"), "not a mangled name");
    EXPECT_EQ(nelvo::demangle(nullptr), "");
}

} // namespace

} // namespace exception_test
