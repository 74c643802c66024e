/*
 * Shows a recorded print job on screen one page at a time, on the current printer's paper. The
 * constructor sets up a QPrinter from the printer service and hands it to a QPrintPreviewWidget,
 * which asks for its pages by a signal; the handler replays the stored job through a PageWriter.
 * Paging moves the widget's current page and then refreshes the label and buttons. The window ends
 * with a result code for its caller.
 */
#include "previewwindow.h"

#include "pagewriter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tallomo {

PreviewWindow::PreviewWindow(const PrintJob& job, const PrinterService& printers, QWidget* parent)
    : QDialog(parent)
    , job_(job)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Tallomo Print Preview - %1").arg(job_.title));
    printers.setUpPreview(*printer_);

    pages_ = new QPrintPreviewWidget(printer_.get(), this);
    pages_->setObjectName(QStringLiteral("previewPages"));
    pages_->setViewMode(QPrintPreviewWidget::SinglePageView);
    pages_->setZoomMode(QPrintPreviewWidget::FitInView);
    // Runs again whenever the widget rebuilds its pages, so it replays the window's own copy of
    // the job and not the constructor's argument, which may be gone by then.
    connect(pages_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        PageWriter writer(*printer);
        if (writer.begin()) {
            RecordingPrinter::replay(job_, writer);
            writer.end();
        }
    });

    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(90);
        return button;
    };
    cmdPrevious_ = makeButton(QStringLiteral("cmdPrevious"), QStringLiteral("< Previous"));
    cmdNext_ = makeButton(QStringLiteral("cmdNext"), QStringLiteral("Next >"));
    cmdPrint_ = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("Print"));
    cmdClose_ = makeButton(QStringLiteral("cmdClose"), QStringLiteral("Close"));
    lblPage_ = new QLabel(this);
    lblPage_->setObjectName(QStringLiteral("lblPage"));
    lblPage_->setAlignment(Qt::AlignCenter);
    lblPage_->setMinimumWidth(120);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrevious_);
    buttons->addWidget(lblPage_);
    buttons->addWidget(cmdNext_);
    buttons->addStretch();
    buttons->addWidget(cmdPrint_);
    buttons->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    connect(cmdPrevious_, &QToolButton::clicked, this, &PreviewWindow::onPrevious);
    connect(cmdNext_, &QToolButton::clicked, this, &PreviewWindow::onNext);
    connect(cmdPrint_, &QToolButton::clicked, this, &PreviewWindow::onPrint);
    connect(cmdClose_, &QToolButton::clicked, this, &PreviewWindow::onClose);
    connect(pages_, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::showPageNumber);
    auto* previous = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this, &PreviewWindow::onPrevious);
    auto* next = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, &PreviewWindow::onNext);

    // The window gets its size first, then the pages are made, and after that there is a page
    // count to show.
    fitToScreen();
    pages_->updatePreview();
    showPageNumber();
}

// Defined here because the header just declares QPrinter, and unique_ptr needs the full type to
// delete it.
PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::pageCount() const {
    return pages_->pageCount();
}

int PreviewWindow::currentPage() const {
    return pages_->currentPage();
}

void PreviewWindow::onPrevious() {
    if (pages_->currentPage() > 1)
        pages_->setCurrentPage(pages_->currentPage() - 1);
    showPageNumber();
}

void PreviewWindow::onNext() {
    if (pages_->currentPage() < pages_->pageCount())
        pages_->setCurrentPage(pages_->currentPage() + 1);
    showPageNumber();
}

void PreviewWindow::onClose() {
    accept();
}

// Nothing is printed here: exec() returns PrintRequested to the caller.
void PreviewWindow::onPrint() {
    done(PrintRequested);
}

// Sizes the window to fit the screen and centres it over the parent's window. A free area of 1366
// by 768 leaves 1350 by 728 inside the decoration, so the window becomes 720 by 728 and its frame
// 736 by 768.
void PreviewWindow::fitToScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    QSize size(720, 860);
    if (!screen) {
        resize(size);
        return;
    }
    // Room for the window's caption and border, which the frame adds.
    const QRect free = screen->availableGeometry();
    const QSize decoration(16, 40);
    size = size.boundedTo(free.size() - decoration);
    resize(size);
    QRect frame(free.topLeft(), size + decoration);
    frame.moveCenter(parentWidget() ? parentWidget()->window()->frameGeometry().center()
                                    : free.center());
    // Right and bottom are pulled in first, left and top last, so a frame too big for the screen
    // still shows its top left corner.
    if (frame.right() > free.right())
        frame.moveRight(free.right());
    if (frame.bottom() > free.bottom())
        frame.moveBottom(free.bottom());
    frame.moveLeft(std::max(frame.left(), free.left()));
    frame.moveTop(std::max(frame.top(), free.top()));
    move(frame.topLeft());
}

// Pages count from 1. Without pages the label reads "Page 0 of 0" and both buttons are off, since
// 0 > 1 and 0 < 0 are false.
void PreviewWindow::showPageNumber() {
    const int count = pages_->pageCount();
    const int page = count > 0 ? pages_->currentPage() : 0;
    lblPage_->setText(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    cmdPrevious_->setEnabled(page > 1);
    cmdNext_->setEnabled(page < count);
}

} // namespace tallomo
