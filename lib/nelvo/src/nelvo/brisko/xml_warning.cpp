/*
 * Logs one line for a parser that stopped at a failure and does nothing otherwise, so readers can
 * call it after every parse.
 */
#include "nelvo/brisko/xml_warning.h"

#include "engine/xml/xml_parser.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"

namespace nelvo::brisko {

void warn_if_parse_failed(const Vivra::XMLParser& parser)
{
    if (!parser.HasFailed())
        return;
    log_warning << "'" << parser.GetFileName() << "' parse error on line "
                << parser.GetLineNumber() << ": " << narrow(parser.GetErrorText()) << std::endl;
}

} // namespace nelvo::brisko
