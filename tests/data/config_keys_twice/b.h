#pragma once
/* A value whose key stands on the next line, and one in a block comment:
   ConfigValueReadOnly<int> g_other("screen/@lx", 640);
*/
namespace {

ConfigValueReadOnly<int> g_width("screen/@lx", 800);
nelvo::brisko::ConfigValueReadOnly<int> g_depth_again(
    "screen/@depth", 16);

} // namespace
