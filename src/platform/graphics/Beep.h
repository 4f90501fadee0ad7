#pragma once
/// @file
/// Where MessageBeep's sound goes. By default the desktop beeps; a program
/// or a test may take the beeps instead, so that they can be counted and
/// nothing is heard.

#include <functional>

/// Replaces the desktop beep with `handler` (given MessageBeep's type); an
/// empty handler gives the beep back to the desktop.
void SetMessageBeepHandler(std::function<void(unsigned)> handler);
