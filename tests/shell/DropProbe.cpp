// Another program for the drag and drop tests under X, as a file manager would act:
//   drop_probe target FOLDER   a window that takes dropped files, moving them into FOLDER when
//                              the drop is a move (copying otherwise), then writes the names
//                              and the action into FOLDER/.dropped
//   drop_probe source FILE     a window from which FILE is dragged, offered for copying
// It never asks for the dragged data before the drop.

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class Target : public QWidget
{
public:
    explicit Target(const QString& folder) : m_folder(folder) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { takeIfFiles(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { takeIfFiles(event); }
    void dropEvent(QDropEvent* event) override
    {
        event->acceptProposedAction();
        const bool move = event->dropAction() == Qt::MoveAction;
        QByteArray report = move ? "move\n" : "copy\n";
        for (const QUrl& url : event->mimeData()->urls()) {
            const QString from = url.toLocalFile();
            const QString to = QDir(m_folder).filePath(QFileInfo(from).fileName());
            const bool done = move ? QFile::rename(from, to) : QFile::copy(from, to);
            report += (done ? "" : "failed ") + QFileInfo(from).fileName().toUtf8() + '\n';
        }
        QSaveFile marker(QDir(m_folder).filePath(u".dropped"_s));
        if (marker.open(QIODevice::WriteOnly)) {
            marker.write(report);
            marker.commit();
        }
    }

private:
    static void takeIfFiles(QDropEvent* event)
    {
        if (event->mimeData()->hasFormat(u"text/uri-list"_s)) event->acceptProposedAction();
    }
    QString m_folder;
};

class Source : public QWidget
{
public:
    explicit Source(const QString& file) : m_file(file) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { m_press = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!event->buttons().testFlag(Qt::LeftButton)) return;
        if ((event->position().toPoint() - m_press).manhattanLength() <
            QApplication::startDragDistance())
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_file)});
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QString m_file;
    QPoint m_press;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) return 2;
    std::unique_ptr<QWidget> window;
    if (arguments[1] == u"target"_s)
        window = std::make_unique<Target>(arguments[2]);
    else
        window = std::make_unique<Source>(arguments[2]);
    window->setWindowTitle(arguments[1] == u"target"_s ? u"Drop Probe Target"_s
                                                       : u"Drop Probe Source"_s);
    window->resize(300, 200);
    window->show();
    return application.exec();
}
