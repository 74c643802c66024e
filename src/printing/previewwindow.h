#pragma once

// Shows one recorded print job page by page, laid out on the current
// printer's paper, before anything is printed.

#include "recordingprinter.h"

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
    PreviewWindow(const PrintJob& job, const PrinterService& printers, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int pageCount() const;
    int currentPage() const;
    void onPrevious();
    void onNext();
    void onClose();

private:
    void showPageNumber();

    PrintJob job_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* pages_;
    QLabel* lblPage_;
    QToolButton* cmdPrevious_;
    QToolButton* cmdNext_;
    QToolButton* cmdClose_;
};

} // namespace tallomo
