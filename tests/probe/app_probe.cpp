// A second copy of the test application: app_probe <product> initialises an
// application of that product and, should it get past the single-instance
// check, prints "loop" and ends with code 3.
#include "support/test_app.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    testing_support::Trace trace;
    testing_support::TestApp app(trace, argv[1]);
    app.Initialize();
    std::printf("loop\n");
    return 3;
}
