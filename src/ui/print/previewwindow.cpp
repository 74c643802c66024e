/*
 * Shows a recorded print job on screen by replaying it into a Qt preview widget whenever that
 * widget asks for its pages. The constructor sets up a private printer, builds the widgets,
 * connects them and only then lays out the first preview. Page moves go through the widget, and
 * the label and buttons are worked out again from its page count and current page. Nothing is sent
 * to a printer here: Print closes the dialog with its own result code and leaves the printing to
 * the caller.
 */
#include "previewwindow.h"

#include "printing/pagewriter.h"
#include <QGraphicsView>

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

// The job is copied into job_, since pages are replayed for as long as the window lives and must
// not depend on the caller's object.
PreviewWindow::PreviewWindow(const PrintJob& job, const PrinterService& printers, QWidget* parent)
    : QDialog(parent)
    , job_(job)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Tallomo Print Preview - %1").arg(job_.title));
    printers.setUpPreview(*printer_);

    // The widget draws through printer_ but does not own it, so printer_ has to be set up first
    // and kept as a member.
    previewPages = new QPrintPreviewWidget(printer_.get(), this);
    previewPages->setObjectName(QStringLiteral("previewPages"));
    previewPages->setViewMode(QPrintPreviewWidget::SinglePageView);
    previewPages->setZoomMode(QPrintPreviewWidget::FitInView);
    // The pages are shown in a view of Qt's own, which the keyboard reaches.
    for (QWidget* pages : previewPages->findChildren<QGraphicsView*>())
        pages->setAccessibleName(QStringLiteral("Pages of %1").arg(job_.title));
    // Runs again for each new layout, so it must leave job_ unchanged. If begin() fails, nothing
    // is replayed and end() is not called.
    connect(previewPages, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        PageWriter writer(*printer);
        if (writer.begin()) {
            RecordingPrinter::replay(job_, writer);
            writer.end();
        }
    });

    // The buttons and label must exist before the connections below and before showPageNumber()
    // uses them.
    buildButtons();
    connect(cmdPrevious, &QToolButton::clicked, this, &PreviewWindow::onPrevious);
    connect(cmdNext, &QToolButton::clicked, this, &PreviewWindow::onNext);
    connect(cmdPrint, &QToolButton::clicked, this, &PreviewWindow::onPrint);
    connect(cmdClose, &QToolButton::clicked, this, &PreviewWindow::onClose);
    // The page count can change with a new layout, so the label and buttons follow this signal as
    // well as the page moves.
    connect(previewPages, &QPrintPreviewWidget::previewChanged, this,
            &PreviewWindow::showPageNumber);
    auto* previous = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this, &PreviewWindow::onPrevious);
    auto* next = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, &PreviewWindow::onNext);

    fitToScreen();
    // Asks for the pages through paintRequested, so the replay handler has to be connected by now.
    // The page number is read only afterwards.
    previewPages->updatePreview();
    showPageNumber();
}

// Defined here, where QPrinter is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
PreviewWindow::~PreviewWindow() = default;

// Needs previewPages to exist already, because the layout made at the end takes it in above the
// button row.
void PreviewWindow::buildButtons() {
    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(90);
        return button;
    };
    cmdPrevious = makeButton(QStringLiteral("cmdPrevious"), QStringLiteral("< Previous"));
    cmdNext = makeButton(QStringLiteral("cmdNext"), QStringLiteral("Next >"));
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("Print"));
    cmdClose = makeButton(QStringLiteral("cmdClose"), QStringLiteral("Close"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setAlignment(Qt::AlignCenter);
    lblPage->setMinimumWidth(120);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(lblPage);
    buttons->addWidget(cmdNext);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the pages, while the button row keeps its own.
    layout->addWidget(previewPages, 1);
    layout->addLayout(buttons);
}

int PreviewWindow::pageCount() const {
    return previewPages->pageCount();
}

int PreviewWindow::currentPage() const {
    return previewPages->currentPage();
}

void PreviewWindow::onPrevious() {
    // Pages count from 1, so page 1 is the lower limit. The Page Up shortcut comes here even while
    // the button is disabled, hence the test.
    if (previewPages->currentPage() > 1)
        previewPages->setCurrentPage(previewPages->currentPage() - 1);
    showPageNumber();
}

void PreviewWindow::onNext() {
    if (previewPages->currentPage() < previewPages->pageCount())
        previewPages->setCurrentPage(previewPages->currentPage() + 1);
    showPageNumber();
}

void PreviewWindow::onClose() {
    // exec() then returns QDialog::Accepted, which is 1 and so differs from PrintRequested, which
    // is 2.
    accept();
}

void PreviewWindow::onPrint() {
    done(PrintRequested);
}

// Works with the client size and the outer frame separately: resize() takes the first, move() the
// corner of the second. With a free area of 1366 by 728, the client size becomes 720 by 688 and
// the frame 736 by 728, which just fits the height.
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
    // Centres on the parent's top-level window, or on the screen without a parent. The result may
    // hang over an edge, which the next steps correct.
    frame.moveCenter(parentWidget() ? parentWidget()->window()->frameGeometry().center()
                                    : free.center());
    if (frame.right() > free.right())
        frame.moveRight(free.right());
    if (frame.bottom() > free.bottom())
        frame.moveBottom(free.bottom());
    // Left and top are corrected last, so they win if the frame is larger than the free area and
    // the caption stays reachable.
    frame.moveLeft(std::max(frame.left(), free.left()));
    frame.moveTop(std::max(frame.top(), free.top()));
    move(frame.topLeft());
}

void PreviewWindow::showPageNumber() {
    const int count = previewPages->pageCount();
    // Without pages the label reads "Page 0 of 0" and both buttons are disabled, since 0 is
    // neither above 1 nor below 0.
    const int page = count > 0 ? previewPages->currentPage() : 0;
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    cmdPrevious->setEnabled(page > 1);
    cmdNext->setEnabled(page < count);
}

} // namespace tallomo
