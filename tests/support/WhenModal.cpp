/*
 * Polls every 5 ms on the event loop for a visible active modal widget and passes it to action, or
 * records a non-fatal test failure once timeoutMs has passed.
 */
#include "WhenModal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

void whenModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QElapsedTimer clock;
    clock.start();
    // Stopping before deleteLater keeps a second tick from firing before deletion, and with the
    // timer as context, deleting it also ends this connection.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, timeoutMs, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (clock.hasExpired(timeoutMs)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window appeared within " << timeoutMs << " ms";
        }
    });
    timer->start();
}

} // namespace testsupport
