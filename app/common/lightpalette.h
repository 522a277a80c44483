#pragma once

// The light palette that the window and its message boxes keep whatever the
// desktop's colours: the window's own colours need a light background.

#include <QPalette>

namespace dimvaro {

QPalette lightPalette();

} // namespace dimvaro
