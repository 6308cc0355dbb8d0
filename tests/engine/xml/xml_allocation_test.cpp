// A steady parse allocates nothing per element: once the parser and the
// record have met every shape of element in a document, reading more of the
// same takes no memory from the heap. The program's operator new counts the
// allocations this thread makes while a test asks it to.
#include "xml_test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

namespace {

thread_local bool t_counting = false;
thread_local std::size_t t_allocations = 0;

void* Allocate(std::size_t size) noexcept
{
    if (t_counting)
        ++t_allocations;
    return std::malloc(size ? size : 1);
}

} // namespace

// Memory from these operators goes back through the matching ones below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace {

// One of each shape the game's files hold, repeated.
std::string Block()
{
    return "  <item. name=\"lamp\" x=\"12\" y=\"34\" layer=\"2\" scale=\"1.25\" flip=\"0\" anim=\"idle\" pos=\"12;34\"/>\n"
           "  <section lx=\"800\" ly=\"600\" name=\"window\" enabled=\"true\"/>\n"
           "  <dialog id=\"7\">\n    Find the old key &amp; the lamp, \"quoted  text\".\n  </dialog>\n"
           "  <!-- a comment -->\n  <?pi rest?>\n"
           "  <odd a=b c d = \"1\" ></odd >\n";
}

TEST(XMLParserAllocations, ASteadyParseAllocatesNothingPerElement)
{
    std::string document = "<?xml version=\"1.0\"?>\n<root>\n";
    for (int i = 0; i < 400; ++i)
        document += Block();
    document += "</root>\n";

    for (const std::string& form : {document, "\xEF\xBB\xBF" + document}) {
        testing_support::MemoryPakLayer layer;
        layer.Add("doc.xml", form);
        testing_support::ScopedPakLayer registered(layer);
        Vivra::XMLParser parser;
        ASSERT_TRUE(parser.OpenFile("doc.xml"));
        Vivra::XMLItem item;
        int records = 0;
        for (; records < 200 && parser.NextElement(item); ++records) {
        }
        ASSERT_EQ(records, 200);

        t_allocations = 0;
        t_counting = true;
        while (parser.NextElement(item))
            ++records;
        t_counting = false;

        EXPECT_FALSE(parser.HasFailed());
        EXPECT_GT(records, 3000);
        EXPECT_EQ(t_allocations, 0u) << records << " records";
    }
}

} // namespace
