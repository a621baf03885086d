// unwizard FOLDER: removes the product installed in FOLDER, as its removal log unwizard.inf
// there lists it. The installer names this program in each product's uninstall entry.

#include "installer/Remover.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Uninstall"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const Remover::Result result = Remover::Run(arguments.join(u' '));
    return result == Remover::Result::Removed ? 0 : result == Remover::Result::Declined ? 1 : 2;
}
