/*
 * Prepares a screenshot tool's process and saves widget pictures taken with QWidget::grab, which
 * renders the widget's own painting rather than capturing the screen. The display name is set even
 * when the usage check fails.
 */
#include "ScreenshotTool.h"

#include "platform/FileTypes.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace testsupport {

QString prepareScreenshotRun(int argc, char** argv, const char* tool, const QTemporaryDir& scratch)
{
    QApplication::setApplicationDisplayName(u"Win Tarn"_s);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", tool);
        return QString();
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    qputenv("WINTARN_REGISTRY", scratch.filePath(u"registry.db"_s).toUtf8());
    platform::FileTypes::instance(); // the icon theme
    QApplication::setFont(QFont(u"DejaVu Sans"_s, 9));
    return out;
}

bool shoot(QWidget& widget, const QString& file, int settleMs)
{
    widget.show();
    // qWait processes events while it waits, so layout and painting can finish before the grab.
    QTest::qWait(settleMs);
    const bool saved = widget.grab().save(file, "PNG");
    // Each file is reported on stderr, whether or not it was saved.
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "cannot write", qPrintable(file));
    widget.hide();
    return saved;
}

} // namespace testsupport
