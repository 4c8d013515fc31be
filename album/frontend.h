#pragma once

// What the store asks of the windows: the splash, the welcome window, the
// progress window and the state after a failed opening.

namespace album {

// Installs the main window's answers to the store's frontend and progress
// interfaces.
void InstallFrontend();

} // namespace album
