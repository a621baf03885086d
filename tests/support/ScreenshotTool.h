#pragma once
// What the documentation's screenshot tools share: the run's set-up (an output folder from the
// command line, a throw-away registry store, the icon theme and one font, so pictures look alike
// on every machine) and taking one window's picture.

#include <QString>

class QTemporaryDir;
class QWidget;

namespace testsupport {

// Checks the command line (TOOL OUTPUT_FOLDER), makes the folder and points the registry store
// into scratch. Returns the folder, or an empty string after printing the usage.
QString prepareScreenshotRun(int argc, char** argv, const char* tool, const QTemporaryDir& scratch);

// Shows the widget, lets it settle, saves its picture as PNG and hides it again.
bool shoot(QWidget& widget, const QString& file, int settleMs = 150);

} // namespace testsupport
