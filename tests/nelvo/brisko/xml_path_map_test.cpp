/*
 * Checks how an XML file is flattened into a sorted map from path keys to attribute texts. The
 * enclosing root element is no part of a child's key: attribute x of an element a under root
 * becomes a/@x. The loading tests read a fixture or write a small file to a temporary folder, then
 * compare the whole map or look up single keys. The last test covers the zero-padded counter,
 * which has the form of the slot numbers in the keys.
 */
#include "nelvo/brisko/xml_path_map.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace xml_path_map_test {

namespace {

using nelvo::brisko::format_counter;
using nelvo::brisko::XmlPathMap;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::write_bytes;

const std::string data = std::string(BRANNOC_TEST_DATA) + "/brisko/";

TEST(XmlPathMap, FlattensTheFixture)
{
    XmlPathMap map;
    ASSERT_TRUE(map.load(data + "path_map.xml"));
    const std::map<std::string, std::string> expected = {
        {"root/@version", "3"},
        {"screen/@lx", "800"},
        {"screen/@ly", "600"},
        {"list/slot.00001/@x", "1"},
        {"list/slot.00002/@x", "2"},  // the attribute-less one was not counted
        {"list/slot.00003/@x", "3"},
        {"list/slot.00003/@y", "4"},
        {"other/slot.00001/@x", "9"},  // counted per path
        {"merge/@a", "1"},
        {"merge/@b", "3"},  // the later element wins
        {"merge/@c", ""},
    };
    EXPECT_EQ(map.entries(), expected);
    EXPECT_TRUE(map.has("merge/@c"));
    EXPECT_TRUE(map.has(std::string("merge/@c")));
    // An empty attribute and a missing key both give an empty text from get; only has and get_or
    // tell them apart.
    EXPECT_EQ(map.get("merge/@c"), "");
    EXPECT_EQ(map.get_or("merge/@c", "x"), "");
    EXPECT_FALSE(map.has("screen/@lz"));
    EXPECT_EQ(map.get("screen/@lz"), "");
    EXPECT_EQ(map.get_or("screen/@lz", "fallback"), "fallback");
    EXPECT_EQ(map.get_or("screen/@lx", "fallback"), "800");
}

TEST(XmlPathMap, ConvertsValues)
{
    TempDir dir;
    // The C library's strtoul and strtof accept -1 and inf, and strtol stops quietly at the space
    // after 12, so these texts need stricter checks than a plain call.
    write_bytes(dir / "values.xml",
                "<root><v i=\"-5\" u=\"7\" f=\"0.25\" b1=\"1\" bt=\"true\" b0=\"0\" bad=\"12 \" "
                "neg=\"-1\" word=\"yes\" inf=\"inf\"/></root>");
    XmlPathMap map;
    ASSERT_TRUE(map.load(dir / "values.xml"));
    // The type of the default picks the conversion: 0 is int, 0u unsigned, 0.0f float and false
    // bool.
    EXPECT_EQ(map.value_or_default("v/@i", 0), -5);
    EXPECT_EQ(map.value_or_default("v/@u", 0u), 7u);
    EXPECT_EQ(map.value_or_default("v/@f", 0.0f), 0.25f);
    EXPECT_TRUE(map.value_or_default("v/@b1", false));
    EXPECT_TRUE(map.value_or_default("v/@bt", false));
    EXPECT_FALSE(map.value_or_default("v/@b0", true));
    EXPECT_EQ(map.value_or_default("v/@missing", 42), 42);
    EXPECT_EQ(map.value_or_default("v/@missing", 1.5f), 1.5f);

    struct Failure {
        const char* key;
        const char* type;
        const char* message;
    } failures[] = {
        {"v/@bad", "int", "Cannot convert value to Int"},
        {"v/@neg", "unsigned", "Cannot convert value to UInt"},
        {"v/@word", "bool", "Cannot convert value to bool"},
        {"v/@inf", "float", "Cannot convert value to float"},
    };
    for (const Failure& f : failures) {
        // Stays empty if nothing is thrown, so a conversion that wrongly succeeds fails the
        // comparison below.
        std::string message;
        try {
            std::string type = f.type;
            if (type == "int")
                map.value_or_default(f.key, 0);
            else if (type == "unsigned")
                map.value_or_default(f.key, 0u);
            else if (type == "bool")
                map.value_or_default(f.key, false);
            else
                map.value_or_default(f.key, 0.0f);
        } catch (const std::domain_error& error) {
            message = error.what();
        }
        EXPECT_EQ(message, f.message) << f.key;
    }
}

TEST(XmlPathMap, BrokenFileKeepsTheEarlierKeysAndWarns)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    write_bytes(dir / "broken.xml",
                "<root>\n  <a x=\"1\"/>\n  <b y=\"2\">\n  </c>\n  <d z=\"3\"/>\n</root>\n");
    XmlPathMap map;
    EXPECT_TRUE(map.load(dir / "broken.xml"));
    EXPECT_EQ(map.entries(),
              (std::map<std::string, std::string>{{"a/@x", "1"}, {"b/@y", "2"}}));
    EXPECT_EQ(log.text(), "[] warning: '" + (dir / "broken.xml") +
                              "' parse error on line 4: End 'c' Doesn't Match Start 'b'\n");
}

TEST(XmlPathMap, MissingFileLeavesAnEmptyMap)
{
    TempDir dir;
    write_bytes(dir / "one.xml", "<root><a x=\"1\"/></root>");
    XmlPathMap map;
    ASSERT_TRUE(map.load(dir / "one.xml"));
    // The first load left a/@x in the map, so the empty map afterwards means that a failed load
    // drops the earlier keys.
    EXPECT_FALSE(map.load(dir / "missing.xml"));
    EXPECT_TRUE(map.entries().empty());
}

TEST(XmlPathMap, FormatCounter)
{
    EXPECT_EQ(format_counter(0), "00000");
    EXPECT_EQ(format_counter(1), "00001");
    EXPECT_EQ(format_counter(99999), "99999");
    // Five digits are the least width, not a limit: longer numbers come out whole.
    EXPECT_EQ(format_counter(123456), "123456");
    EXPECT_EQ(format_counter(4294967295u), "4294967295");
}

} // namespace

} // namespace xml_path_map_test
