/*
 * Runs a private Xvfb display with openbox and drives it through X client programs. start launches
 * both and records the display number, environment points child programs at that display, and run
 * executes one client to its end and returns its output. Window lookup, geometry, keys, typing and
 * screen grabs each call run with xdotool or xwd, and readXwd decodes the grabs. waitUntilIdle
 * stands apart: it samples processor time from /proc. The run-based calls rely on the display that
 * start records.
 */
#include "X11Session.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Processor time (user and system) of a process in clock ticks; -1 when it is gone.
qint64 processorTime(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    // After the command name, fields[0] is the process state (the stat file's third field), so
    // indices 11 and 12 are its user and system time.
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// An XWD file of a 24- or 32-bit true-colour screen as a QImage; null for anything else.
QImage readXwd(const QByteArray& data)
{
    constexpr int HeaderFields = 25;
    // Fewer bytes than the 25 big-endian 32-bit header words read below gives a null image.
    if (data.size() < HeaderFields * 4) return {};
    auto field = [&](int i) { return qFromBigEndian<quint32>(data.constData() + 4 * i); };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5),
                  byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                  colours = field(19);
    // Pixel data begins after the header plus 12 bytes for each colour-map entry.
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    // A depth-24 screen keeps each pixel in four bytes, whatever the header's bits per pixel.
    const quint32 bytesPerPixel = width > 0 ? bytesPerLine / width : 0;
    // Decodes only format value 2 with at least 24 bits per pixel and a whole 3- or 4-byte pixel,
    // and only when the data holds every line; e.g. width 1280 with 5120 bytes per line gives 4
    // bytes per pixel.
    if (format != 2 || bitsPerPixel < 24 || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        data.size() < start + qsizetype(bytesPerLine) * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char* line = data.constData() + start + qsizetype(bytesPerLine) * y;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uchar*>(line + bytesPerPixel * x);
            // Byte order 0 puts the lowest byte first, so p[0] is the low byte; otherwise the
            // pixel's last byte is the low one, which for 4-byte pixels leaves the first byte
            // unread.
            const quint32 pixel =
                byteOrder == 0
                    ? p[0] | p[1] << 8 | p[2] << 16
                    : p[bytesPerPixel - 1] | p[bytesPerPixel - 2] << 8 | p[bytesPerPixel - 3] << 16;
            // Format_RGB32 expects 0xff in the top byte, so each pixel is made opaque.
            out[x] = 0xff000000u | pixel;
        }
    }
    return image;
}

} // namespace

X11Session::~X11Session()
{
    // Stops the window manager first, then the server; each gets terminate, then kill if it has
    // not finished within 3 s.
    for (QProcess* process : {&m_windowManager, &m_server}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(3000)) process->kill();
        process->waitForFinished(3000);
    }
}

bool X11Session::start(QString* reason)
{
    // -displayfd 1: the server picks a free display and tells its number on standard output.
    m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s,
                               u"-nolisten"_s, u"tcp"_s});
    if (!m_server.waitForStarted(5000)) {
        *reason = u"Xvfb does not start"_s;
        return false;
    }
    // Waits up to 10 s for a whole line, so a partly written number is not read.
    QDeadlineTimer deadline(10000);
    while (!m_server.canReadLine() && !deadline.hasExpired())
        m_server.waitForReadyRead(100);
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty()) {
        *reason = u"Xvfb names no display"_s;
        return false;
    }
    m_display = u':' + QString::fromLatin1(number);
    // m_display must be set first, because environment() passes it to openbox as DISPLAY.
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.start(u"openbox"_s, {u"--sm-disable"_s});
    if (!m_windowManager.waitForStarted(5000)) {
        *reason = u"openbox does not start"_s;
        return false;
    }
    QThread::msleep(1500); // the window manager takes over the screen
    return true;
}

QProcessEnvironment X11Session::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    // Removing these stops an inherited platform choice or Wayland session from pulling child
    // programs away from the display in DISPLAY.
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    return environment;
}

QByteArray X11Session::run(const QString& program, const QStringList& arguments,
                           int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // A timeout and a nonzero exit code both give an empty result, which cannot be told apart from
    // empty output.
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}

QString X11Session::waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // do-while: at least one search runs even when timeoutMs is 0 or negative.
    do {
        const QByteArray found =
            run(u"xdotool"_s, {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                               QString::number(pid), u"--name"_s, titlePattern});
        // xdotool prints one window id per line; only the first is kept.
        const QString first = QString::fromLatin1(found).section(u'\n', 0, 0).trimmed();
        if (!first.isEmpty()) return first;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return QString();
}

QRect X11Session::geometry(const QString& window) const
{
    const QString shell =
        QString::fromLatin1(run(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, window}));
    // Reads NAME=number lines from the --shell output; a missing line yields 0, so a failed run
    // gives an empty rectangle at the origin.
    auto value = [&](const QString& name) {
        const QRegularExpression pattern(u"^"_s + name + u"=(-?\\d+)$"_s,
                                         QRegularExpression::MultilineOption);
        return pattern.match(shell).captured(1).toInt();
    };
    return QRect(value(u"X"_s), value(u"Y"_s), value(u"WIDTH"_s), value(u"HEIGHT"_s));
}

void X11Session::key(const QString& keys) const
{
    run(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, keys});
}

void X11Session::type(const QString& text) const
{
    run(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"10"_s, text});
}

QImage X11Session::grabScreen() const
{
    // A failed xwd run yields empty data, which readXwd turns into a null image.
    return readXwd(run(u"xwd"_s, {u"-root"_s, u"-silent"_s}));
}

QImage X11Session::grabWindow(const QString& window) const
{
    return readXwd(run(u"xwd"_s, {u"-id"_s, window, u"-silent"_s}));
}

bool X11Session::waitUntilIdle(qint64 pid, int quietMs, int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    // Each 50 ms sample that differs from the last restarts the quiet clock; e.g. with quietMs
    // 400, about eight unchanged samples in a row return true.
    qint64 last = processorTime(pid);
    QElapsedTimer quiet;
    quiet.start();
    while (total.elapsed() < timeoutMs) {
        QThread::msleep(50);
        const qint64 now = processorTime(pid);
        // The process has ended, so it returns false rather than counting it as idle.
        if (now < 0) return false;
        if (now != last) {
            last = now;
            quiet.restart();
        } else if (quiet.elapsed() >= quietMs) {
            return true;
        }
    }
    return false;
}
