/*
 * Finds the user guide by checking a fixed list of folders in order for index.html, and builds a
 * local file URL to it with the topic as the fragment.
 */
#include "explorer/HelpFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString IndexPage = u"index.html"_s;

QStringList candidateFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    // The first folder in this list that holds index.html wins, so a copy beside the program is
    // preferred over the one in the source tree.
    return {program + u"/help"_s, program + u"/../help"_s, program + u"/../share/wintarn/help"_s,
            QStringLiteral(WINTARN_SOURCE_DIR "/docs/help")};
}

} // namespace

QString HelpFile::folder()
{
    for (const QString& candidate : candidateFolders()) {
        // cleanPath folds the ".." so that "<program>/../help" is returned as the parent's help
        // folder.
        if (QFileInfo(candidate + u'/' + IndexPage).isFile()) return QDir::cleanPath(candidate);
    }
    return QString();
}

QUrl HelpFile::topicUrl(const QString& topic)
{
    const QString found = folder();
    if (found.isEmpty()) return QUrl();
    QUrl url = QUrl::fromLocalFile(found + u'/' + IndexPage);
    // An empty topic leaves the URL without a fragment, so it points at the contents page.
    if (!topic.isEmpty()) url.setFragment(topic);
    return url;
}
