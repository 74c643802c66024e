/*
 * Helps window tests get past modal windows, mouse hovering and the program's style.
 * whenModalOpens has to be armed beforehand, since exec() blocks the test and its timer runs
 * inside that loop.
 */
#include "modal.h"

#include "platform/appstyle.h"
#include "platform/screenfit.h"
#include "platform/wheelguard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace tallomo::test {

void whenModalOpens(std::function<void(QWidget* modal)> check, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, check, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < timeoutMs)
            return;
        // Stopped before the check runs: a check that spins the event loop would otherwise enter
        // this handler again, with the clock already deleted.
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!modal)
            return;
        // The check may close and delete the window itself; the guard is then null.
        QPointer<QWidget> guard(modal);
        if (check)
            check(modal);
        if (guard)
            guard->close();
    });
    timer->start();
}

void hover(QWidget* widget) {
    if (!widget)
        return;
    const QPoint centre = widget->rect().center();
    QTest::mouseMove(widget, centre);
    // QTest::mouseMove does not always deliver a move event offscreen; send one too.
    QMouseEvent move(QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void applyTestStyle() {
    // Under a plain QCoreApplication the cast gives null and nothing is applied.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        applyAppStyle(*app);
        keepWindowsOnScreen(*app);
        guardValuesFromWheel(*app);
    }
}

} // namespace tallomo::test
