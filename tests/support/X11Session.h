#pragma once
// A private X display for tests that need a real window system: Xvfb with the openbox window
// manager, the real keyboard through xdotool and screen grabs through xwd (read here, so the
// pictures come from the X server, not from the program under test).

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

class X11Session
{
public:
    X11Session() = default;
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Starts the server and the window manager; false (with a reason) when either is missing.
    bool start(QString* reason);
    // ":N"
    QString display() const { return m_display; }

    // Runs an X client to its end (xdotool, xwd ...); its standard output, empty on failure.
    QByteArray run(const QString& program, const QStringList& arguments,
                   int timeoutMs = 30000) const;
    // The id of the first window of process `pid` whose title matches `titlePattern` (a regular
    // expression), waiting up to `timeoutMs`; empty when none appears.
    QString waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs = 20000) const;
    // The window's inside in screen coordinates.
    QRect geometry(const QString& window) const;
    // Keys as xdotool names them ("Tab", "alt+Up"), sent to the focused window.
    void key(const QString& keys) const;
    void type(const QString& text) const;
    // The whole screen, through xwd.
    QImage grabScreen() const;
    // One window's part of the screen (whatever shows there, drawn by it or not), through xwd.
    QImage grabWindow(const QString& window) const;

    // Waits until process `pid` has used no processor time for `quietMs`: it sits in its event
    // loop. Returns false when that takes longer than `timeoutMs`.
    static bool waitUntilIdle(qint64 pid, int quietMs = 400, int timeoutMs = 60000);
    // The environment for a program shown on this display.
    QProcessEnvironment environment() const;

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};
