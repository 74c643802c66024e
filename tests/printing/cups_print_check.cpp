// Prints two copies of the entry form from the print options dialog to the
// named printer queue through the real printer service. Exit status 0 when
// the dialog listed the queue and sent both jobs without a message.

#include "platform/messageservice.h"
#include "platform/widgets3d.h"
#include "printing/printerservice.h"
#include "printing/printwindow.h"
#include "support/poolbuilder.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

#include <cstdio>

using namespace tallomo;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: cups_print_check QUEUE WORKDIR\n";
        return 2;
    }
    const QString queue = QString::fromLocal8Bit(argv[1]);
    const QString workDir = QString::fromLocal8Bit(argv[2]);

    auto pool = test::makePool(8, 3, 2);
    RecordingMessageService messages;
    auto printers = createQtPrinterService(workDir);
    AppContext context{*pool, workDir, messages};
    context.printers = printers.get();

    PrintWindow window(context);
    window.show();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("lstPrinters"));
    out << "printers listed:";
    for (int i = 0; i < list->count(); ++i)
        out << " \"" << list->item(i)->text() << "\"";
    out << "\n";
    const QList<QListWidgetItem*> found = list->findItems(queue, Qt::MatchExactly);
    if (found.size() != 1) {
        err << "the queue " << queue << " is not in the printer list\n";
        return 1;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("cmdSelect")), Qt::LeftButton);
    const QString current = window.findChild<QLabel*>(QStringLiteral("lblSelectedPrinter"))->text();
    if (current != queue || printers->currentDeviceName() != queue) {
        err << "Select did not make " << queue << " the current printer (" << current << ")\n";
        return 1;
    }

    auto* entry = window.findChild<QRadioButton*>(QStringLiteral("optEntry"));
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
    auto* copies = window.findChild<SpinButton*>(QStringLiteral("copiesSpin"));
    QTest::mouseClick(copies->upButton(), Qt::LeftButton);
    if (window.CopyCount != 2 || !entry->isChecked()) {
        err << "could not choose two copies of the entry form\n";
        return 1;
    }
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    for (const auto& message : messages.messages)
        err << "message: " << message.title << ": " << message.text << "\n";
    if (!messages.messages.isEmpty())
        return 1;
    out << "sent two copies of the entry form to " << queue << "\n";
    return 0;
}
