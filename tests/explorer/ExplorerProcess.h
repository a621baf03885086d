#pragma once
// The wintarn program run on a private X display (X11Session) in a sandbox folder: its own home,
// settings, desktop data, temporary folder and registry store. The store starts as one the
// program has saved settings in (no first-run question), with the comment box shown, "Save
// Settings on Exit" off and a 760 x 480 window.

#include "ScopedEnvironment.h"

#include <QProcess>
#include <QString>
#include <optional>

class X11Session;

class ExplorerProcess
{
public:
    ExplorerProcess(const X11Session& x, const QString& sandbox);
    ~ExplorerProcess();
    ExplorerProcess(const ExplorerProcess&) = delete;
    ExplorerProcess& operator=(const ExplorerProcess&) = delete;

    // Starts wintarn on the archive and waits until its window (titled after the archive) is
    // idle; returns the window's id, empty when none appeared.
    QString start(const QString& archive);
    // Waits until the program sits in its event loop; fails the test when it never does.
    void idle() const;
    QProcess& process() { return m_program; }
    qint64 pid() const { return m_program.processId(); }

private:
    const X11Session& m_x;
    QString m_sandbox;
    std::optional<testsupport::ScopedEnvironment> m_registry;
    QProcess m_program;
};
