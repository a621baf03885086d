#include "shell/TDragFilesSrc.h"

#include "shell/DropFilesData.h"

#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <exception>

namespace shell {

namespace {

Qt::DropAction actionOf(TDropEffect effect)
{
    return effect == deMove ? Qt::MoveAction : Qt::CopyAction;
}

} // namespace

int TDragFilesSrc::ResultOf(Qt::DropAction done, TDropEffect offered)
{
    return done == actionOf(offered) ? drDropped : drNotDropped;
}

int TDragFilesSrc::Execute(QObject* source)
{
    if (m_files.isEmpty() || m_files.first().isEmpty() || source == nullptr) return drFailed;
    if (VerifyFiles)
        for (const QString& file : m_files)
            if (!QFileInfo::exists(file)) return drFailed;
    int result = drFailed;
    try {
        // Qt deletes the drag and its data once the target is done with them, which may be
        // after exec has returned: the target asks for the files when the drop has ended here.
        auto* drag = new QDrag(source);
        drag->setMimeData(new DropFilesData(m_files, OnDropping));
        const Qt::DropAction offered = actionOf(DropEffect);
        const Qt::DropAction done = drag->exec(offered, offered);
        const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
        CntrlDown = keys.testFlag(Qt::ControlModifier);
        ShiftDown = keys.testFlag(Qt::ShiftModifier);
        result = ResultOf(done, DropEffect);
    } catch (const std::exception&) {
    }
    return result;
}

} // namespace shell
