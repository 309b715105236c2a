#pragma once
// What the engine asks of the platform's version: which family it is and how new.
namespace capture {

// The NT family, version 5.0 or later: screen copies may include layered windows.
bool IsNTFamilyFiveOrLater();
// The NT family, version 5.1 or later: visual themes, and window regions on MDI child frames.
bool IsWindowsXPOrLater();

}  // namespace capture
