#pragma once
// A private home for one installer test: HOME, the XDG folders, the registry store and the
// temporary base all point inside a fresh folder, and a setup folder there holds a link to the
// real libtarnunzip.so (built beside the test program).

#include "ArchiveMaker.h"
#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "ScopedEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class InstallerFixture : public ::testing::Test
{
protected:
    InstallerFixture();

    QString root() const { return m_root.path(); }
    QString home() const { return root() + QStringLiteral("/home"); }
    QString setupFolder() const { return root() + QStringLiteral("/setup"); }

    void writeFile(const QString& path, const QByteArray& content) const;
    static QByteArray readFile(const QString& path);
    // Every file and folder under `folder`, relative, sorted ("a/", "a/b.txt").
    static QStringList tree(const QString& folder);
    // install.lib in the setup folder with these files (stored names may have folders).
    void makeInstallLibrary(const QList<testsupport::ArchiveFile>& files) const;
    void makeSetupLibrary(const QList<testsupport::ArchiveFile>& files) const;

    QTemporaryDir m_root;
    std::vector<std::unique_ptr<testsupport::ScopedEnvironment>> m_environment;
    testsupport::RecordingDialogHandler m_dialogs;
    testsupport::ScopedDialogHandler m_installed{m_dialogs};
};
