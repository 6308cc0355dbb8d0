/*
 * Gives button events their default handling: a counted press drops its count and calls the
 * virtual plain press, so overriding that one is enough.
 */
#include "engine/widgets/ButtonListener.h"

namespace Vivra {

void ButtonListener::OnButtonPressedCount(int32_t id, int32_t /*clickCount*/) { OnButtonPressed(id); }
void ButtonListener::OnButtonPressed(int32_t) {}
void ButtonListener::OnButtonReleased(int32_t) {}
void ButtonListener::OnButtonHeldTick(int32_t) {}
void ButtonListener::OnButtonHoverStart(int32_t) {}
void ButtonListener::OnButtonHoverEnd(int32_t) {}
void ButtonListener::OnButtonHoverMove(int32_t, int32_t, int32_t) {}

} // namespace Vivra
