#pragma once

// The browser engine's sandbox and the root user: the engine refuses to
// start its sandbox for root and would end the whole program. The program
// and every test program take the same decision, before the QApplication
// (and with it the engine) is made.

namespace platform::app {

// As root, starts the engine without its sandbox from now on; the browser
// window then keeps it to the program's own local pages. True when the
// sandbox is off. For every user, the engine's own start-up lines stay off
// standard error.
bool prepareBrowserEngine();

// Whether prepareBrowserEngine turned the sandbox off.
bool browserSandboxOff();

// The browser window calls this as it starts the engine: the first time,
// with the sandbox off, one line on standard error says so.
void noteBrowserEngineStart();

} // namespace platform::app
