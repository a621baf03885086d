#pragma once

namespace tarn::cli {

// Ctrl-C asks the running operation to stop through its callback instead of killing the program,
// so the library can remove a partly extracted file and leave the archive as it was. A second
// Ctrl-C ends the program at once.
void install_interrupt_handler();
bool interrupt_requested();

} // namespace tarn::cli
