#pragma once

// The about window (TalHelp): product title and version, logo, credits, a
// description of the program and where help is found.

#include "ui/appcontext.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace tallomo {

class Panel3D;
class PictureButton;

class TalHelp final : public QDialog {
    Q_OBJECT
public:
    explicit TalHelp(AppContext& context, QWidget* parent = nullptr);

    void onOpen();
    void onOk();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    AppContext& context_;
    Panel3D* titleBox = nullptr;
    QLabel* aboutBox0 = nullptr; // the credits: element 0 of the aboutBox array
    QPlainTextEdit* aboutField = nullptr;
    PictureButton* cmdOK = nullptr;

    friend void showAboutWindow(AppContext& context, QWidget* parent);
    friend void prepareAboutWindow(TalHelp& window);
};

// Fills the about window's caption and texts as the About command does (without showing it).
void prepareAboutWindow(TalHelp& window);
// The About command: the about window, modal; returns when it is closed.
void showAboutWindow(AppContext& context, QWidget* parent);

} // namespace tallomo
