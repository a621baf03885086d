#pragma once
// Where the user's guide (HTML, docs/help in the source tree) is found, and the address of one
// of its topics.
//
// The guide is looked for beside the program ("help" in the program's folder or in its parent,
// where the build copies it, or "share/wintarn/help" of an installed tree), then in the source
// tree the program was built from. Topics are anchors of index.html ("hlp_Configuration").

#include <QString>
#include <QUrl>

class HelpFile
{
public:
    // The folder holding the guide's index.html; empty when there is none.
    static QString folder();
    // The guide's contents page, or one topic of it; an empty URL when there is no guide.
    static QUrl topicUrl(const QString& topic = QString());
};
