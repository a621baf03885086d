/*
 * Runs the program under test in a sandbox folder: the constructor seeds a registry store inside
 * the sandbox, and start launches the program with an environment whose home, settings, desktop
 * data, temporary folder and registry all point into that sandbox, so the program reads the seeded
 * values. start then waits for a window titled after the archive and for the program to go idle
 * before returning the window id. The destructor kills the program if it is still running.
 */
#include "ExplorerProcess.h"

#include "X11Session.h"
#include "explorer/ExplorerSettings.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

ExplorerProcess::ExplorerProcess(const X11Session& x, const QString& sandbox)
    : m_x(x), m_sandbox(sandbox)
{
    const QString store = QDir(sandbox).filePath(u"registry.db"_s);
    // Points this test process at the sandbox store before the Registry object is built, so the
    // writes below go there and the user's store is left alone.
    m_registry.emplace("WINTARN_REGISTRY", store.toUtf8());
    const platform::Registry registry;
    const QString key = ExplorerSettings::KeyFor(QStringLiteral(WINTARN_PROGRAM));
    constexpr auto HKLM = platform::RegistryRoot::LocalMachine;
    registry.writeString(HKLM, key, u"Current Version"_s, ProgramVersion);
    const QString defaults = ExplorerSettings::DefaultsKey(key);
    registry.writeBool(HKLM, defaults, u"Comments"_s, true);
    registry.writeBool(HKLM, defaults, u"SaveOnExit"_s, false);
    registry.writeInteger(HKLM, defaults, u"Width"_s, 760);
    registry.writeInteger(HKLM, defaults, u"Height"_s, 480);
}

ExplorerProcess::~ExplorerProcess()
{
    // A program that has already exited needs no kill; otherwise the wait after the kill is capped
    // at five seconds.
    if (m_program.state() == QProcess::NotRunning) return;
    m_program.kill();
    m_program.waitForFinished(5000);
}

QString ExplorerProcess::start(const QString& archive)
{
    QProcessEnvironment environment = m_x.environment();
    const QDir sandbox(m_sandbox);
    for (const char* folder : {"home", "config", "data", "tmp"})
        sandbox.mkpath(QString::fromLatin1(folder));
    environment.insert(u"HOME"_s, sandbox.filePath(u"home"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, sandbox.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, sandbox.filePath(u"data"_s));
    environment.insert(u"WINTARN_TEMP_DIR"_s, sandbox.filePath(u"tmp"_s));
    environment.insert(u"WINTARN_REGISTRY"_s, sandbox.filePath(u"registry.db"_s));
    m_program.setProcessEnvironment(environment);
    m_program.start(QStringLiteral(WINTARN_PROGRAM), {archive});
    EXPECT_TRUE(m_program.waitForStarted(10000));
    const QString window =
        m_x.waitForWindow(pid(), u"^Win Tarn - "_s + QFileInfo(archive).fileName());
    EXPECT_FALSE(window.isEmpty()) << "no window titled after the archive";
    idle();
    return window;
}

void ExplorerProcess::idle() const
{
    EXPECT_TRUE(X11Session::waitUntilIdle(m_program.processId()));
}
