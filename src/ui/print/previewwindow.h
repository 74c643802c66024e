#pragma once

// Shows one recorded print job page by page, laid out on the current
// printer's paper, before anything is printed.

#include "printing/recordingprinter.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QToolButton;

namespace tallomo {

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // What exec() returns when the user chose Print in the preview.
    static constexpr int PrintRequested = 2;

    PreviewWindow(const PrintJob& job, const PrinterService& printers, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int pageCount() const;
    int currentPage() const;
    void onPrevious();
    void onNext();
    void onClose();
    // Closes the preview and asks the print options dialog to print.
    void onPrint();

private:
    void buildButtons();
    void showPageNumber();
    // The window's own size, cut to the screen's free area and placed inside it.
    void fitToScreen();

    PrintJob job_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* previewPages;
    QLabel* lblPage;
    QToolButton* cmdPrevious;
    QToolButton* cmdNext;
    QToolButton* cmdPrint;
    QToolButton* cmdClose;
};

} // namespace tallomo
