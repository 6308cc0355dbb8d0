#pragma once
// The log settings file ("<executable>.log.ini"), read once per process at the
// first attempt to write a log record. It opens and closes the logging of the
// gate "!", the defaults "*" and each channel, per severity and number:
//
//     [!] +*                  ; let the gate pass everything
//     [*]
//     error = 0  warning = 0  ; errors and warnings of number 0 and below
//     info -*                 ; no information
//     ["nelvo.io"] +*         ; but everything of the file layer
#include <istream>
#include <string>

namespace nelvo {

// Reads the log settings file beside the executable and applies it. A missing
// file changes nothing. While it reads, the gate lets nothing pass; reading
// stops at a statement it cannot handle, keeping the ones applied before.
void read_log_settings();

// Applies the statements read from in to the settings tables, in order.
// Throws nelvo::Exception("NOT IMPLEMENTED") at "+=" or "-=".
void parse_log_settings(std::istream& in);

// The number of a value text: "+*" is 2147483647, "-*" is -2147483647, else
// the signed decimal number it spells (0 without digits), kept within
// -2147483647..2147483647.
int log_settings_value(const std::string& text);

} // namespace nelvo
