#include "shell/TDragFilesTrg.h"

#include "shell/FileListFormats.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

namespace shell {

TDragFilesTrg::TDragFilesTrg(QObject* parent) : QObject(parent) {}

TDragFilesTrg::~TDragFilesTrg()
{
    withdraw();
}

void TDragFilesTrg::withdraw()
{
    if (m_target == nullptr) return;
    m_target->removeEventFilter(this);
    m_target->setAcceptDrops(false);
}

void TDragFilesTrg::setTarget(QWidget* target)
{
    withdraw();
    m_target = target;
    if (m_target == nullptr) return;
    m_target->installEventFilter(this);
    m_target->setAcceptDrops(m_enabled);
}

void TDragFilesTrg::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_target != nullptr) m_target->setAcceptDrops(enabled);
}

// source() is set only for drags that started in this program. Only the formats are looked
// at while the pointer moves: asking for the data would have the source make it at each move.
bool TDragFilesTrg::takes(const QDropEvent& event) const
{
    if (!m_enabled || event.source() != nullptr) return false;
    if (Accepting && !Accepting()) return false;
    const QMimeData* data = event.mimeData();
    return data != nullptr && (data->hasUrls() || data->hasFormat(GnomeCopiedFilesFormat));
}

bool TDragFilesTrg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (takes(*drag)) {
            // The files are added, so a copy is asked for whatever the source proposes.
            if (drag->possibleActions().testFlag(Qt::CopyAction))
                drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files =
            takes(*drop) ? ReadFileList(drop->mimeData()).Files : QStringList();
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        Files = files;
        DropPoint = drop->position().toPoint();
        if (drop->possibleActions().testFlag(Qt::CopyAction)) drop->setDropAction(Qt::CopyAction);
        drop->accept();
        QTimer::singleShot(0, this, [this] {
            if (OnDrop) OnDrop();
        });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace shell
