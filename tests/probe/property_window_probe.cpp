// Shows the property window as the game does and prints "loaded" when the
// library libproperty_wnd.so came into the process, else "not loaded". Tests
// copy it into a folder of their own and run it with the library elsewhere.
#include "nelvo/brisko/property_window.h"

#include <cstdio>
#include <fstream>
#include <string>

int main()
{
    nelvo::brisko::PropertyWindow window;
    window.show();
    std::ifstream maps("/proc/self/maps");
    bool loaded = false;
    for (std::string line; std::getline(maps, line);)
        loaded = loaded || line.find("/libproperty_wnd.so") != std::string::npos;
    std::puts(loaded ? "loaded" : "not loaded");
    return 0;
}
