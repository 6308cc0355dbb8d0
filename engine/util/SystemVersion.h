#pragma once
// The system version tests the engine's choices hang on. This system is never
// one of the old consumer versions, and it always keeps generated files in a
// per-user writable folder.
namespace Vivra {

inline bool IsWindows9x() { return false; }
inline bool IsVistaOrLater() { return true; }

} // namespace Vivra
