// The manual pages stay true to the program: every command, export kind,
// option and exit status that `tallomo --help` (or a command's --help) lists
// has an entry of its own in tallomo(1), the page describes no option the
// program does not have, both pages carry the program's version, and man
// formats them without a warning.

#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo::test;

namespace {

// The macro must expand to a string literal, since QStringLiteral takes nothing else.
const QString PageFolder = QStringLiteral(TALLOMO_MANPAGE_DIR);

QString pagePath(const QString& name) {
    return QDir(PageFolder).filePath(name);
}

// A page that can't be opened reads as empty, so callers have to check for that or compare with
// something known not to be empty.
QString readPage(const QString& name) {
    QFile file(pagePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A roff line as a reader sees it: no font changes, quotes or macro name,
// "\-" a plain hyphen.
QString plainLine(QString line) {
    // Takes both forms of font change, the short \fB and the bracketed \f[BI]. With the steps
    // below, ".B \-\-pool \fIDIR\fR" becomes "--pool DIR".
    static const QRegularExpression font(QStringLiteral(R"(\\f(\[[A-Z]*\]|[BIRP]))"));
    static const QRegularExpression macro(QStringLiteral(R"(^\.[A-Z]+\s*)"));
    line.remove(font);
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    line.remove(macro);
    line.remove(QLatin1Char('"'));
    // Runs of blanks become one and the ends are trimmed, so cutting at the first blank gives the
    // first word.
    return line.simplified();
}

// The first word of every tagged paragraph (the line after .TP), by the
// section (.SH) it stands in.
QMap<QString, QSet<QString>> pageEntries(const QString& page) {
    QMap<QString, QSet<QString>> entries;
    QString section;
    bool tagNext = false;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        // Skipped before tagNext is looked at, so a roff comment between .TP and its tag is not
        // taken for the tag.
        if (line.startsWith(QStringLiteral(".\\\"")))
            continue;
        if (line.startsWith(QStringLiteral(".SH "))) {
            section = plainLine(line);
            continue;
        }
        if (tagNext) {
            // The section is made in the map only when a tag is found in it, so a heading without
            // tagged paragraphs has no key.
            entries[section].insert(plainLine(line).section(QLatin1Char(' '), 0, 0));
            tagNext = false;
        }
        // Only a bare .TP counts; one with an indent, such as ".TP 4", would not have its tag
        // collected.
        tagNext = line.trimmed() == QStringLiteral(".TP");
    }
    return entries;
}

// Names are kept as the help spells them, in the order they are found, with repeats of commands
// and options dropped.
struct HelpFacts {
    QStringList commands;
    QStringList kinds; // export KIND values
    QStringList options;
    QStringList exitStatuses;
};

// What the program's usage texts list, read from `tallomo --help` and from
// each command's own --help.
HelpFacts helpFacts(const QString& dir) {
    HelpFacts facts;
    QString text = runTallomo({QStringLiteral("--help")}, dir).out;
    // The word after "tallomo" must begin with a small letter, so a usage line going on with
    // "--help" or "[" gives no command. For "tallomo import addresses" only "import" is captured.
    static const QRegularExpression usageCommand(
        QStringLiteral(R"(^(?:Usage:)?\s+tallomo ([a-z][a-z-]*))"),
        QRegularExpression::MultilineOption);
    for (auto it = usageCommand.globalMatch(text); it.hasNext();) {
        const QString command = it.next().captured(1);
        if (!facts.commands.contains(command))
            facts.commands << command;
    }
    // Runs once the command list is complete. Adding each command's help to the same text lets the
    // searches below also find options that only a command's own help lists.
    for (const QString& command : std::as_const(facts.commands))
        text += runTallomo({command, QStringLiteral("--help")}, dir).out;

    // "--" alone, the end of the options, is one too.
    static const QRegularExpression option(
        QStringLiteral(R"((?<![\w-])(--(?:[a-z][a-z0-9-]*)?)(?![\w-]))"));
    // The checks on both sides of the pattern make it match whole words only: "[--pool DIR]" gives
    // "--pool", while "a--b" gives nothing.
    for (auto it = option.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!facts.options.contains(name))
            facts.options << name;
    }
    // The list has to stand on one line and end in a full stop, because the character class admits
    // no line break. If it doesn't match, kinds stays empty.
    static const QRegularExpression kinds(QStringLiteral(R"(KIND is ([a-z, -]+)\.)"));
    const QString kindList = kinds.match(text).captured(1);
    // "a, b or c" is split at the comma and at the "or" into three kinds.
    for (const QString& kind :
         kindList.split(QRegularExpression(QStringLiteral(",\\s*|\\s+or\\s+")), Qt::SkipEmptyParts))
        facts.kinds << kind.trimmed();
    // The text runs to the first blank line, or to the end of the help if none follows. Only one
    // of the two groups is filled, so joining them below gives whichever matched.
    static const QRegularExpression exit(
        QStringLiteral(R"(Exit status:(.*?)\n\n|Exit status:(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch exitMatch = exit.match(text);
    const QString statuses = exitMatch.captured(1) + exitMatch.captured(2);
    // A number counts only at the start or after a comma, and with a blank behind it: "0 done, 1
    // failed" gives 0 and 1, but a number inside the wording is passed over.
    static const QRegularExpression status(QStringLiteral(R"((?:^|,)\s*(\d+)\s)"));
    for (auto it = status.globalMatch(statuses); it.hasNext();)
        facts.exitStatuses << it.next().captured(1);
    return facts;
}

} // namespace

// Compares two readings, the program's help and the page's entries, in both directions. Qt Test
// calls initTestCase before the _data functions, which build their rows from help_ and entries_,
// so both must be filled there.
class TestManPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void helpReadsAsExpected();
    void everyHelpEntryIsInThePage_data();
    void everyHelpEntryIsInThePage();
    void everyPageOptionIsInHelp_data();
    void everyPageOptionIsInHelp();
    void pagesCarryTheVersion_data();
    void pagesCarryTheVersion();
    void pagesFormatWithoutWarnings_data();
    void pagesFormatWithoutWarnings();

private:
    // The working folder for the program runs, holding no pool, and removed with the test object.
    QTemporaryDir dir_;
    HelpFacts help_;
    // Section heading to the first words of its tagged paragraphs, as in "OPTIONS" to "--pool".
    QMap<QString, QSet<QString>> entries_;
};

// A failed check here keeps the test functions from running, so none of them works on an unread
// page.
void TestManPage::initTestCase() {
    QVERIFY(dir_.isValid());
    help_ = helpFacts(dir_.path());
    const QString page = readPage(QStringLiteral("tallomo.1"));
    QVERIFY2(!page.isEmpty(), qPrintable(pagePath(QStringLiteral("tallomo.1"))));
    entries_ = pageEntries(page);
}

// The reading of --help itself: should its wording change so that nothing
// is found, the rows below would prove nothing.
void TestManPage::helpReadsAsExpected() {
    QVERIFY2(help_.commands.contains(QStringLiteral("export")),
             qPrintable(help_.commands.join(' ')));
    QVERIFY(help_.commands.contains(QStringLiteral("import")));
    QVERIFY2(help_.options.contains(QStringLiteral("--version")),
             qPrintable(help_.options.join(' ')));
    QVERIFY(help_.options.contains(QStringLiteral("--pool")));
    QVERIFY2(help_.kinds.contains(QStringLiteral("entry-template")),
             qPrintable(help_.kinds.join(' ')));
    QVERIFY2(help_.exitStatuses.contains(QStringLiteral("2")),
             qPrintable(help_.exitStatuses.join(' ')));
    // A section is present only if at least one tagged paragraph was read under it, so this checks
    // the .TP reading as well as the headings.
    for (const char* section : {"COMMANDS", "OPTIONS", "FILES", "EXIT STATUS"})
        QVERIFY2(entries_.contains(QString::fromLatin1(section)), section);
}

// One row for each name, so a run reports every missing entry and not just the first.
void TestManPage::everyHelpEntryIsInThePage_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("what");
    for (const QString& command : std::as_const(help_.commands))
        QTest::addRow("command %s", qPrintable(command))
            << command << QStringLiteral("COMMANDS") << QStringLiteral("the command");
    // Export kinds have no section of their own: the page must tag them under COMMANDS, beside the
    // commands.
    for (const QString& kind : std::as_const(help_.kinds))
        QTest::addRow("export %s", qPrintable(kind))
            << kind << QStringLiteral("COMMANDS") << QStringLiteral("the export KIND");
    for (const QString& option : std::as_const(help_.options))
        QTest::addRow("option %s", qPrintable(option))
            << option << QStringLiteral("OPTIONS") << QStringLiteral("the option");
    for (const QString& status : std::as_const(help_.exitStatuses))
        QTest::addRow("exit status %s", qPrintable(status))
            << status << QStringLiteral("EXIT STATUS") << QStringLiteral("the exit status");
}

void TestManPage::everyHelpEntryIsInThePage() {
    QFETCH(QString, entry);
    QFETCH(QString, section);
    QFETCH(QString, what);
    // The entry as it must be typed in the page, "--pool" as "\-\-pool", for the advice in the
    // failure message.
    QString roff = entry;
    roff.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // value() gives an empty set for a section that isn't there, so that fails with the same
    // message and leaves entries_ unchanged.
    QVERIFY2(
        entries_.value(section).contains(entry),
        qPrintable(QStringLiteral("tallomo --help lists %1 %2, but the manual page %3 has no "
                                  "entry for it under .SH %4: add \".TP\", then \".B %5\" "
                                  "and a line on what it does")
                       .arg(what, entry, pagePath(QStringLiteral("tallomo.1")), section, roff)));
}

void TestManPage::everyPageOptionIsInHelp_data() {
    QTest::addColumn<QString>("option");
    QStringList options = entries_.value(QStringLiteral("OPTIONS")).values();
    // The order of a QSet may change from run to run; sorting keeps the rows in a steady order.
    options.sort();
    for (const QString& option : std::as_const(options))
        QTest::addRow("%s", qPrintable(option)) << option;
}

// Every tag under OPTIONS must begin with a name the help lists. One that began with a short form,
// such as "-x, --xyz", would be looked up as "-x," and fail.
void TestManPage::everyPageOptionIsInHelp() {
    QFETCH(QString, option);
    QVERIFY2(help_.options.contains(option),
             qPrintable(QStringLiteral("the manual page %1 describes %2, which tallomo --help does "
                                       "not list: remove it from the page or add it to the program")
                            .arg(pagePath(QStringLiteral("tallomo.1")), option)));
}

void TestManPage::pagesCarryTheVersion_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("tallomo.1") << QStringLiteral("tallomo.1");
    QTest::newRow("tallomo-launch.1") << QStringLiteral("tallomo-launch.1");
}

void TestManPage::pagesCarryTheVersion() {
    QFETCH(QString, page);
    // "tallomo 1.0" first, then the copyright and the licence.
    const QString version =
        runTallomo({QStringLiteral("--version")}, dir_.path()).out.section(QLatin1Char('\n'), 0, 0);
    // Also rules out an empty version, which would compare equal to the empty footer of a page
    // that is missing or has no matching .TH line.
    QVERIFY2(version.startsWith(QStringLiteral("tallomo ")), qPrintable(version));
    // Captures the second quoted argument: .TH NAME 1 "date" "tallomo 1.0" gives "tallomo 1.0".
    // The raw string needs its own delimiter because the pattern itself contains )".
    static const QRegularExpression title(QStringLiteral(R"re(^\.TH \S+ 1 "[^"]*" "([^"]*)")re"),
                                          QRegularExpression::MultilineOption);
    const QString footer = title.match(readPage(page)).captured(1);
    QCOMPARE(footer, version);
}

void TestManPage::pagesFormatWithoutWarnings_data() {
    // The same two pages, so a page added there is checked for formatting too.
    pagesCarryTheVersion_data();
}

void TestManPage::pagesFormatWithoutWarnings() {
    QFETCH(QString, page);
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    QVERIFY2(!man.isEmpty(), "man (man-db) is not installed: scripts/bootstrap installs it");
    // As lintian runs it.
    QProcess process;
    // Starts from the system's environment so that PATH and the rest stay, then fixes the locale
    // and the width, on which the formatter's warnings can depend.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MANROFFSEQ"), QString());
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    process.setProcessEnvironment(env);
    // With -l man takes the path as a file and doesn't search for an installed page; -Z stops
    // before the output is made ready for a terminal.
    process.start(man, {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                        QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"),
                        pagePath(page)});
    // False if man could not be started or is still running after 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    const QString warnings = QString::fromUtf8(process.readAllStandardError());
    // Checked apart from the exit code and ahead of it: man can warn and still exit with 0, and
    // this way a failure shows the warnings.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    QCOMPARE(process.exitCode(), 0);
    // Silence alone would not show that the page was formatted; there has to be output as well.
    QVERIFY(!process.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestManPage)
#include "tst_manpage.moc"
