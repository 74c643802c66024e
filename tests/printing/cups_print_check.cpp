// Prints two copies of the entry form from the print options dialog to the
// named printer queue through the real printer service.
//   cups_print_check QUEUE WORKDIR accept   the queue takes both jobs: no
//       message, the information panel names the queue and both job numbers
//       (printed on standard output as "jobs: N M");
//   cups_print_check QUEUE WORKDIR refuse   the queue refuses: one message
//       naming the queue and CUPS's reason, and no confirmation.
// Exit status 0 when the dialog behaved so.

#include "platform/messageservice.h"
#include "platform/widgets3d.h"
#include "printing/printerservice.h"
#include "scoring/standingscache.h"
#include "support/poolbuilder.h"
#include "ui/print/printwindow.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

#include <cstdio>

using namespace tallomo;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: cups_print_check QUEUE WORKDIR accept|refuse\n";
        return 2;
    }
    const QString queue = QString::fromLocal8Bit(argv[1]);
    const QString workDir = QString::fromLocal8Bit(argv[2]);
    const bool accepting = QString::fromLocal8Bit(argv[3]) == QLatin1String("accept");

    auto pool = test::makePool(8, 3, 2);
    RecordingMessageService messages;
    auto printers = createQtPrinterService(workDir);
    StandingsCache standings;
    AppContext context{*pool, standings, workDir, messages};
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
    auto* info = window.findChild<QLabel*>(QStringLiteral("infoPanel"));
    const QString shown = info->isVisible() ? info->text() : QString();
    out << "information panel: " << shown << "\n";
    if (accepting) {
        // "Sent to QUEUE as jobs N and M"
        const QRegularExpression sent(QStringLiteral("^Sent to %1 as jobs (\\d+) and (\\d+)$")
                                          .arg(QRegularExpression::escape(queue)));
        const QRegularExpressionMatch match = sent.match(shown);
        if (!messages.messages.isEmpty() || !match.hasMatch()) {
            err << "the accepted jobs were not confirmed\n";
            return 1;
        }
        out << "jobs: " << match.captured(1) << " " << match.captured(2) << "\n";
        out << "sent two copies of the entry form to " << queue << "\n";
        return 0;
    }
    // The first refused copy stops the rest: one message.
    if (messages.messages.size() != 1) {
        err << "expected one message about the refusal\n";
        return 1;
    }
    const QString text = messages.messages.first().text;
    if (!text.contains(QLatin1Char('"') + queue + QLatin1Char('"')) ||
        !text.contains(QStringLiteral("not accepting jobs"), Qt::CaseInsensitive) ||
        shown.startsWith(QStringLiteral("Sent to"))) {
        err << "the refusal was not reported with the queue and CUPS's reason\n";
        return 1;
    }
    out << "the refusal of " << queue << " was reported\n";
    return 0;
}
