// A program linked like the game's content readers: the pak layer must be
// published before main runs. Exit code 0 when it is, 1 otherwise.
#include "engine/pak/pak.h"

int main()
{
    return dynamic_cast<PakInterface*>(Vivra::FindPakInterface()) ? 0 : 1;
}
