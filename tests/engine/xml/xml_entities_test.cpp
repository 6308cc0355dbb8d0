#include "engine/xml/xml_entities.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeXmlEntities, Table)
{
    struct Case {
        std::u16string_view text;
        std::u16string_view decoded;
    };
    const Case cases[] = {
        {u"", u""},
        {u"plain", u"plain"},
        {u"&lt;&amp;&gt;&quot;&apos;&nbsp;&cr;", u"<&>\"' \n"},
        {u"a&lt;b", u"a<b"},
        {u"&foo;x", u"&x"},           // unknown: '&' alone
        {u"&;", u"&"},                // empty name
        {u"a & b", u"a & b"},         // no ';' after it
        {u"a & b; c", u"a & c"},      // the next ';' anywhere ends the name
        {u"&&&& x", u"&&&& x"},
        {u"x&amp;lt;", u"x&lt;"},     // decoded once
        {u"&LT;", u"&"},              // names are case-sensitive
        {u"&#65;", u"&"},             // no numeric references
        {u"\u0416&gt;\u0416", u"\u0416>\u0416"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vivra::DecodeXmlEntities(c.text), c.decoded) << std::string(c.text.begin(), c.text.end());
}

} // namespace
