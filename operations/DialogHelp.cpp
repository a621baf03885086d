/*
 * Binds the help key in a dialog to the window's help for one topic.
 */
#include "operations/DialogHelp.h"

#include "explorer/ExplorerServices.h"

#include <QDialog>
#include <QShortcut>

namespace operations {

void OfferHelp(QDialog& dialog, ExplorerServices& services, const QString& topic)
{
    // The shortcut is a child of the dialog and goes with it. WidgetWithChildrenShortcut fires it
    // while focus is anywhere inside the dialog. services is captured by reference, so it must
    // outlive the dialog.
    auto* key = new QShortcut(QKeySequence::HelpContents, &dialog);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, &dialog,
                     [&services, topic] { services.ShowHelpTopic(topic); });
}

} // namespace operations
