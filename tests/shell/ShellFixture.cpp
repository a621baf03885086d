/*
 * Builds the three-entry archive and opens it in the constructor, then drives drag and drop by
 * sending Qt events straight to a widget, with no windowing system involved. takesDrag sends only
 * the enter event. drop reuses takesDrag and then sends the drop itself, asserting that each event
 * was accepted.
 */
#include "ShellFixture.h"

#include "shell/FileListFormats.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

// A is 3008 bytes: 3000 'a's followed by "end of a".
const QByteArray ShellFixture::A = QByteArray(3000, 'a') + "end of a";
const QByteArray ShellFixture::X = "x marks";
const QByteArray ShellFixture::B = "bee";

ShellFixture::ShellFixture()
{
    // Cleared before the archive opens, so nothing left by an earlier test can be pasted.
    QGuiApplication::clipboard()->clear();
    m_archive =
        makeArchive(u"shell.zip"_s, {{u"A.TXT"_s, A}, {u"X.TXT"_s, X}, {u"DOCS/B.TXT"_s, B}});
    openArchive(m_archive);
}

ShellFixture::~ShellFixture()
{
    QGuiApplication::clipboard()->clear();
}

shell::ExplorerDragDrop& ShellFixture::dragDrop()
{
    // Only direct children of the form are searched, and the first ExplorerDragDrop found is
    // returned.
    for (QObject* child : form().children())
        if (auto* handlers = dynamic_cast<shell::ExplorerDragDrop*>(child)) return *handlers;
    throw std::logic_error("the window has no drag and drop handlers");
}

bool ShellFixture::takesDrag(QWidget& target, const QMimeData& data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Starts refused, so isAccepted reports only what the target's own handler decided.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&target, &enter);
    return enter.isAccepted();
}

void ShellFixture::drop(QWidget& target, const QStringList& files)
{
    QMimeData data;
    data.setData(shell::UriListFormat, shell::UriListBytes(files));
    // The drop is sent only after the enter was accepted, as in a real drag.
    ASSERT_TRUE(takesDrag(target, data));
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                       Qt::NoModifier);
    dropped.setAccepted(false);
    QCoreApplication::sendEvent(&target, &dropped);
    ASSERT_TRUE(dropped.isAccepted());
    // Of the copy and move offered, the window must choose copy.
    EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
    QTest::qWait(20); // the window acts once the drop is over
}
