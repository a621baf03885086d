#pragma once
// Options > Password: shows the engine's password for editing and keeps what "&Ok" confirms.
// It stays set until another archive is opened or this one is closed.

class ExplorerServices;

namespace operations {

void Password1Click(ExplorerServices& services);

} // namespace operations
