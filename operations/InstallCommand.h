#pragma once
// Install: unpacks the folder on show (the whole archive when it has sub-folders) flat into the
// run's "setup" folder and starts the setup program found there (viewers/SetupProgram), then
// gets out of its way by minimising the main window. It does not wait for the setup program.

class ExplorerServices;

namespace operations {

void ExplorerButton7Click(ExplorerServices& services);

} // namespace operations
