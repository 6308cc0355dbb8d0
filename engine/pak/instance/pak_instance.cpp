// The process's pak layer: made before the program's entry runs and never
// deleted, so that files stay readable through every static destructor. Its
// constructor publishes it. Programs that read content link this unit (the
// object library vivra_pak_instance); test programs that register layers of
// their own do not.
#include "engine/pak/pak.h"

namespace {

PakInterface* const g_pakInterface = new PakInterface;

} // namespace
