#pragma once

// The hourglass while a long operation runs; the normal pointer comes back
// when the guard goes out of scope, whatever path leaves it.

#include <QPointer>
#include <QWidget>

namespace tallomo {

class BusyCursor {
public:
    // With a widget the hourglass shows over that window; without one, over the whole program.
    explicit BusyCursor(QWidget* window = nullptr);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    QPointer<QWidget> window_;
    bool override_ = false;
};

} // namespace tallomo
