/*
 * Sets the wait cursor for the guard's lifetime, on one window or application-wide.
 */
#include "busycursor.h"

#include <QApplication>

namespace tallomo {

BusyCursor::BusyCursor(QWidget* window)
    : window_(window)
    , override_(window == nullptr) {
    if (override_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        window_->setCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    // Tests override_, not window_: the QPointer turns null if the window dies first, and
    // restoring then would pop an override this guard never pushed.
    if (override_)
        QApplication::restoreOverrideCursor();
    else if (window_)
        window_->unsetCursor();
}

} // namespace tallomo
