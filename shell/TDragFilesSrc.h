#pragma once
// Drags a list of files out of the program to any window that takes files: the desktop, a file
// manager, another program. The files need not exist when the drag starts: OnDropping runs when
// the target asks for them, after the drop, and is expected to make them.

#include <QStringList>
#include <Qt>
#include <functional>

class QObject;

namespace shell {

enum TDropEffect { deCopy, deMove };

class TDragFilesSrc
{
public:
    // Results of Execute.
    enum { drFailed = 0, drNotDropped = 1, drDropped = 2 };

    void ClearFiles() { m_files.clear(); }
    void AddFile(const QString& path) { m_files << path; }
    int FileCount() const { return int(m_files.size()); }
    const QStringList& Files() const { return m_files; }

    // The one effect offered to the target.
    TDropEffect DropEffect = deCopy;
    // When true, Execute refuses unless every listed file exists.
    bool VerifyFiles = false;
    std::function<void()> OnDropping;
    // The keys held when the drag ended.
    bool AltDown = false;
    bool CntrlDown = false;
    bool ShiftDown = false;

    // Runs the drag from `source` (a widget of this program): drFailed when there is nothing to
    // drag or it could not start, drNotDropped when it was cancelled or the target chose another
    // effect, drDropped when the target took the files with the offered effect.
    int Execute(QObject* source);
    static int ResultOf(Qt::DropAction done, TDropEffect offered);

private:
    QStringList m_files;
};

} // namespace shell
