#pragma once

// Window-test helpers.

#include "platform/messageservice.h"

#include <QString>
#include <QWidget>

#include <functional>

class QApplication;

namespace tallomo::test {

// Arms a timer that, once a modal window is up, runs `check` on it and then
// always closes it, so that a failing check can never leave a test blocked in
// exec(). Call it right before the click that opens the modal window.
void whenModalOpens(std::function<void(QWidget* modal)> check = {}, int timeoutMs = 5000);

// A child found by object name, failing the test (returning nullptr) when it is missing.
template <typename T> T* child(QWidget* parent, const QString& name) {
    return parent ? parent->findChild<T*>(name) : nullptr;
}

// Moves the mouse over the widget's centre (mouse tracking must be on).
void hover(QWidget* widget);

// Applies the program's look, so that window tests measure what users see.
void applyTestStyle();

} // namespace tallomo::test
