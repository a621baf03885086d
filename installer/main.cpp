// The setup wizard: installs the product whose setup.inf, setup.lib and install.lib lie beside
// this program. It reads no arguments. WINTARN_INSTALLER_SCREENSHOTS=<folder> runs it through
// every page without a person, saving a picture of each into that folder.

#include "installer/ScreenshotPilot.h"
#include "installer/TNimbiWizard.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorel's Installation Wizard"));
    std::unique_ptr<ScreenshotPilot> pilot;
    const QString shots = qEnvironmentVariable("WINTARN_INSTALLER_SCREENSHOTS");
    if (!shots.isEmpty()) {
        pilot = std::make_unique<ScreenshotPilot>(shots);
        platform::Dialogs::setHandler(pilot.get());
    }
    TNimbiWizard wizard(QCoreApplication::applicationDirPath());
    if (pilot) {
        wizard.OnStatusShown = [&pilot](QWidget& status) { pilot->save(status); };
    }
    return wizard.FormCreate();
}
