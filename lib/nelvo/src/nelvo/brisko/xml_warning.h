#pragma once
// The warning the wrapper's XML readers leave when a file breaks off halfway:
// they keep what was read before the break, so the log is the only trace.
namespace Vivra {
class XMLParser;
}

namespace nelvo::brisko {

// When the parser stopped at a failure, writes "'<file>' parse error on line
// <n>: <error text>" on the default warning channel.
void warn_if_parse_failed(const Vivra::XMLParser& parser);

} // namespace nelvo::brisko
