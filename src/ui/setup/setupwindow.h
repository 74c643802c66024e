#pragma once

// The frame every setup dialog shares, whether modeless (a QWidget window:
// drivers, schedule) or modal (a QDialog: members, scoring settings). Cancel,
// Escape and closing the window all end in close(), and close() asks before
// throwing unsaved edits away; finish() ends the window after its edits were
// stored, without asking.

#include "dialogparts.h"
#include "ui/appcontext.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

#include <initializer_list>
#include <type_traits>
#include <utility>

namespace tallomo {

template <typename Base> class SetupWindow : public Base {
    static_assert(std::is_base_of_v<QWidget, Base>, "a setup window is a widget");

public:
    // The Cancel button's handler: the same as closing the window.
    void onCancel() { this->close(); }

protected:
    SetupWindow(AppContext& context, QWidget* parent, Qt::WindowFlags flags)
        : Base(parent, flags)
        , context_(context) {
        // Escape closes the window (a dialog's own Escape would reject it
        // without the close event that asks first).
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        QObject::connect(escape, &QShortcut::activated, this, [this] { this->close(); });
    }

    // Whether the window holds edits that are not stored.
    virtual bool changed() const = 0;
    // Where the focus goes back when the user keeps the edits.
    virtual void keepEditing() {}

    // Ends the window without asking: its edits are stored, or there were none.
    void finish() {
        finished_ = true;
        if constexpr (std::is_base_of_v<QDialog, Base>)
            this->accept();
        else
            this->close();
    }

    // Each button runs its handler when clicked; Cancel is connected here.
    template <typename Window>
    void connectButtons(std::initializer_list<std::pair<QToolButton*, void (Window::*)()>> buttons,
                        QToolButton* cancel) {
        auto* window = static_cast<Window*>(this);
        for (const auto& [button, handler] : buttons)
            QObject::connect(button, &QToolButton::clicked, window, handler);
        QObject::connect(cancel, &QToolButton::clicked, this, [this] { onCancel(); });
    }

    void closeEvent(QCloseEvent* event) override {
        if (!finished_) {
            if (!mayDiscard(context_.messages, changed())) {
                event->ignore();
                keepEditing();
                return;
            }
            finished_ = true;
        }
        Base::closeEvent(event); // a dialog rejects itself here
    }

    // Escape that reaches the window itself (no shortcut took it while the
    // window was not active) closes it too, instead of a dialog's own reject.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            this->close();
            return;
        }
        Base::keyPressEvent(event);
    }

    AppContext& context_;

private:
    bool finished_ = false;
};

} // namespace tallomo
