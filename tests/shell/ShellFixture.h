#pragma once
// The explorer's window with the archive A.TXT, X.TXT, DOCS/B.TXT open, for the drag and drop and
// clipboard tests: its drag and drop handlers, drops sent to its tree and list, and the
// clipboard emptied before and after each test.

#include "AddFixture.h"
#include "shell/ExplorerDragDrop.h"

class QWidget;

class ShellFixture : public AddFixture
{
protected:
    ShellFixture();
    ~ShellFixture() override;

    shell::ExplorerDragDrop& dragDrop();
    // Drags data from another program over the widget: true when the widget takes it.
    static bool takesDrag(QWidget& target, const QMimeData& data);
    // Drops the files on the widget as another program would, and lets the window act on them.
    static void drop(QWidget& target, const QStringList& files);
    QString tempFile(const QString& name) { return form().TempDir() + u'/' + name; }

    QString m_archive;
    static const QByteArray A, X, B; // the contents of A.TXT, X.TXT and DOCS/B.TXT
};
