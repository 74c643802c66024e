// Start-up with a large pool: the status line and the gauge are painted at
// most once per frame, in order, ending on the last state, and each message
// comes up over the step that raised it.

#include "core/datafiles.h"
#include "platform/framethrottle.h"
#include "platform/messageservice.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/poolfiles.h"
#include "support/windowfixture.h"
#include "ui/main/mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The clock stands still: the whole load happens within one frame.
qint64 frozenClock() {
    return 5000;
}

// Every paint of the status line and the gauge, and every message, in order.
class ScreenLog final : public QObject, public MessageService {
public:
    ScreenLog() { qApp->installEventFilter(this); }
    ~ScreenLog() override { qApp->removeEventFilter(this); }

    void information(const QString& text, const QString&) override {
        entries << QStringLiteral("message ") + text.section(QLatin1Char('\n'), 0, 0);
    }
    void exclamation(const QString& text, const QString&) override {
        entries << QStringLiteral("exclamation ") + text;
    }
    void beep() override {}

    QStringList entries;
    int statusPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        if (watched->objectName() == QLatin1String("activityBox")) {
            const auto* label = static_cast<QLabel*>(watched);
            if (label->isVisible() && !label->text().isEmpty()) {
                ++statusPaints;
                entries << QStringLiteral("status ") + label->text();
            }
        } else if (watched->objectName() == QLatin1String("dataGauge")) {
            const QString entry =
                QStringLiteral("gauge %1").arg(static_cast<QProgressBar*>(watched)->value());
            if (entries.isEmpty() || entries.last() != entry)
                entries << entry;
        }
        return false;
    }
};

} // namespace

class TestStartupDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        applyTestStyle();
        FrameThrottle::setClock(&frozenClock);
    }
    void cleanupTestCase() { FrameThrottle::setClock(nullptr); }

    void oneFrameShowsOnlyTheStatesThatMatter();
};

void TestStartupDisplay::oneFrameShowsOnlyTheStatesThatMatter() {
    // 400 members of whom only the first 12 have a prediction file.
    QTemporaryDir tmp;
    writePoolFiles(tmp.path(), *makePool(4, 2, 12));
    QStringList names;
    for (int m = 1; m <= 400; ++m)
        names << QStringLiteral("Member %1").arg(m);
    QVERIFY(writeMembers(tmp.path(), names, 0));
    ScreenLog log;
    PoolContext context(tmp.path(), log);
    const PoolData* pool = context.pool.get();
    MainWindow window(context.context);
    window.show();
    window.load();
    QCOMPARE(pool->MemberCount, qint16{400});

    // The first step shows at once; the rest of the frame's steps collapse
    // into the state the message comes up over, then the last state.
    const QStringList expected = {
        QStringLiteral("status Reading: drivers.dat"),
        QStringLiteral("status Reading: Member 400's prediction file"),
        QStringLiteral("gauge 100"),
        QStringLiteral("message The following member(s) do not have their predictions on file: "),
        QStringLiteral("status Reading: results.dat"),
    };
    QStringList seen = log.entries;
    seen.removeAll(QStringLiteral("gauge 0"));
    QCOMPARE(seen, expected);
    QVERIFY(log.statusPaints <= 3);
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("activityBox"))->isVisible());
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("dataGauge"))->isVisible());
}

QTEST_MAIN(TestStartupDisplay)
#include "tst_startupdisplay.moc"
