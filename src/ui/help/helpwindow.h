#pragma once

// The help window: the user manual installed with Tallomo, read inside the
// program, so that help opens on a machine without a web browser. It shows
// the manual with its pictures, a list of its sections, back and forward
// through the links followed, a find box, and a button that hands the manual
// to the desktop's browser for those who prefer it.

#include "ui/appcontext.h"

#include <QDialog>
#include <QHash>
#include <QSize>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;
class QToolButton;

namespace tallomo {

class HelpWindow final : public QDialog {
    Q_OBJECT
public:
    HelpWindow(AppContext& context, const QString& manual, QWidget* parent = nullptr);

    // User actions.
    void onBack();
    void onForward();
    void onContents();
    void onSectionChosen(int row);
    void onFindNext();
    void onFindPrevious();
    void onOpenInBrowser();

    QString manual() const { return manual_; }

protected:
    // The pictures follow the page's width.
    void resizeEvent(QResizeEvent* event) override;
    // Notes what the page shows at its top before it is laid out for a new width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void fillContents();
    // Finds the find box's text from the cursor on; wraps round the end once.
    void find(bool backward);
    void showFindStatus(const QString& text);
    // Shows every picture of the manual at most as wide as the page, keeping its proportions.
    void fitPictures();
    // Brings what the page showed at its top before a new width back to the top.
    void keepTop();

    AppContext& context_;
    QString manual_;
    QHash<QString, QSize> pictureSizes_; // each picture's own size
    int topPosition_ = -1;               // what the page showed at its top before its width changed

    QToolButton* cmdBack = nullptr;
    QToolButton* cmdForward = nullptr;
    QToolButton* cmdContents = nullptr;
    QLineEdit* txtFind = nullptr;
    QToolButton* cmdFindPrevious = nullptr;
    QToolButton* cmdFindNext = nullptr;
    QLabel* lblFindStatus = nullptr;
    QToolButton* cmdOpenInBrowser = nullptr;
    QListWidget* lstContents = nullptr;
    QTextBrowser* txtManual = nullptr;
};

// Shows the help window on the installed manual, modeless; an open one is
// brought to the front instead of opening a second. False when no manual is
// installed.
bool showHelpWindow(AppContext& context, QWidget* parent);

} // namespace tallomo
