/*
 * Shows the manual in a text browser beside a list of its headings, with a word search and a way
 * out to the web browser. The manual is loaded first, and the contents list is then read from the
 * loaded document and stores text positions, which onSectionChosen turns back into scroll
 * positions. A change of width goes through eventFilter, fitPictures and keepTop: the text
 * position at the top is noted, the pictures are fitted, and the page is scrolled back to it.
 * showHelpWindow opens the window without blocking and uses an open one again.
 */
#include "helpwindow.h"

#include "platform/doclauncher.h"
#include "platform/messageservice.h"
#include "ui/help/documentation.h"
#include "ui/readonly.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVector>

#include <algorithm>
#include <utility>

namespace tallomo {

namespace {

// A button without an icon shows its caption alone, so no room is left for a picture.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption,
                        const QIcon& icon, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                             : Qt::ToolButtonTextBesideIcon);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// Sections the contents list offers: the manual's headings down to this level.
constexpr int DeepestListedHeading = 3;

} // namespace

HelpWindow::HelpWindow(AppContext& context, const QString& manual, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , manual_(manual) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(readOnlyTitle(context_, QStringLiteral("Tallomo Help")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    buildControls();
    // Must come before fillContents, which walks the loaded document. sourceChanged is connected
    // after this call, so the first fitting of the pictures is left to resizeEvent.
    txtManual->setSource(QUrl::fromLocalFile(manual_));
    fillContents();
    connect(txtManual, &QTextBrowser::sourceChanged, this, &HelpWindow::fitPictures);

    // A comfortable reading size, never larger than the screen's free area.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Each side is limited on its own to nine tenths of the free area: on a screen with 800 by 600
    // free, the window becomes 720 by 540.
    const QSize wanted(900, 680);
    resize(screen ? wanted.boundedTo(screen->availableGeometry().size() * 9 / 10) : wanted);
}

void HelpWindow::buildControls() {
    const QStyle* look = style();
    cmdBack = toolButton(this, "cmdBack", QStringLiteral("Back"),
                         look->standardIcon(QStyle::SP_ArrowBack),
                         QStringLiteral("Back to the page before (Alt+Left)"));
    cmdBack->setShortcut(QKeySequence::Back);
    cmdForward = toolButton(this, "cmdForward", QStringLiteral("Forward"),
                            look->standardIcon(QStyle::SP_ArrowForward),
                            QStringLiteral("Forward again (Alt+Right)"));
    cmdForward->setShortcut(QKeySequence::Forward);
    cmdContents = toolButton(this, "cmdContents", QStringLiteral("Contents"),
                             look->standardIcon(QStyle::SP_DirHomeIcon),
                             QStringLiteral("The start of the manual"));
    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("Word to find"));
    txtFind->setClearButtonEnabled(true);
    // Room for a word or two however narrow the window: the bar's stretch gives way first.
    txtFind->setMinimumWidth(txtFind->fontMetrics().averageCharWidth() * 24);
    findLabel->setBuddy(txtFind);
    cmdFindPrevious = toolButton(this, "cmdFindPrevious", QStringLiteral("Previous"), QIcon(),
                                 QStringLiteral("Find the word further up (Shift+F3)"));
    cmdFindNext = toolButton(this, "cmdFindNext", QStringLiteral("Next"), QIcon(),
                             QStringLiteral("Find the word further down (F3)"));
    lblFindStatus = new QLabel(this);
    lblFindStatus->setObjectName(QStringLiteral("lblFindStatus"));
    lblFindStatus->setTextFormat(Qt::PlainText);
    cmdOpenInBrowser = toolButton(this, "cmdOpenInBrowser", QStringLiteral("Open in Browser"),
                                  QIcon(), QStringLiteral("Open the manual in the web browser"));

    lstContents = new QListWidget(this);
    lstContents->setObjectName(QStringLiteral("lstContents"));
    lstContents->setAccessibleName(QStringLiteral("Contents"));
    txtManual = new QTextBrowser(this);
    txtManual->setObjectName(QStringLiteral("txtManual"));
    txtManual->setAccessibleName(QStringLiteral("Manual"));
    // Links are followed inside this browser, and none is handed to another program.
    txtManual->setOpenLinks(true);
    txtManual->setOpenExternalLinks(false);
    // Lets eventFilter see a resize of the page before the browser itself acts on it.
    txtManual->installEventFilter(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(lstContents);
    splitter->addWidget(txtManual);
    // Extra width goes to the page while the contents list keeps its own. The starting sizes add
    // up to the 900 the constructor wants.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700});

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdBack, cmdForward, cmdContents})
        bar->addWidget(w);
    bar->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{findLabel, txtFind, cmdFindPrevious,
                                                      cmdFindNext, lblFindStatus})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(cmdOpenInBrowser);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    // Comes last because it connects every control made above.
    connectHandlers();
}

void HelpWindow::connectHandlers() {
    // There is no page to go back or forward to yet; from here on the browser's own signals switch
    // the buttons.
    cmdBack->setEnabled(false);
    cmdForward->setEnabled(false);
    connect(txtManual, &QTextBrowser::backwardAvailable, cmdBack, &QWidget::setEnabled);
    connect(txtManual, &QTextBrowser::forwardAvailable, cmdForward, &QWidget::setEnabled);
    connect(cmdBack, &QToolButton::clicked, this, &HelpWindow::onBack);
    connect(cmdForward, &QToolButton::clicked, this, &HelpWindow::onForward);
    connect(cmdContents, &QToolButton::clicked, this, &HelpWindow::onContents);
    connect(lstContents, &QListWidget::currentRowChanged, this, &HelpWindow::onSectionChosen);
    connect(txtFind, &QLineEdit::returnPressed, this, &HelpWindow::onFindNext);
    // Typing makes the last search result out of date, so its message goes at the first edit.
    connect(txtFind, &QLineEdit::textEdited, this, [this] { showFindStatus(QString()); });
    connect(cmdFindNext, &QToolButton::clicked, this, &HelpWindow::onFindNext);
    connect(cmdFindPrevious, &QToolButton::clicked, this, &HelpWindow::onFindPrevious);
    connect(cmdOpenInBrowser, &QToolButton::clicked, this, &HelpWindow::onOpenInBrowser);
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        txtFind->setFocus();
        txtFind->selectAll();
    });
    auto* nextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(nextKey, &QShortcut::activated, this, &HelpWindow::onFindNext);
    auto* previousKey = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previousKey, &QShortcut::activated, this, &HelpWindow::onFindPrevious);
}

// One entry per heading of the manual, a subsection indented under its section.
void HelpWindow::fillContents() {
    lstContents->clear();
    for (QTextBlock block = txtManual->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        // Level 0 is ordinary text and level 1 is left out of the list, so levels 2 and 3 remain.
        // A level 3 heading is indented by 2 * (3 - 2) = 2 spaces.
        if (level < 2 || level > DeepestListedHeading || block.text().trimmed().isEmpty())
            continue;
        auto* item = new QListWidgetItem(QString(2 * (level - 2), QLatin1Char(' ')) +
                                         block.text().trimmed());
        // The position stays good as long as the text does; fitPictures changes the formats of
        // pictures and no characters.
        item->setData(Qt::UserRole, block.position());
        lstContents->addItem(item);
    }
}

// The pictures are fitted before the scroll position is restored, since their heights decide where
// the text lies. keepTop uses up the noted position, so of this call and the delayed one in
// eventFilter only the first scrolls.
void HelpWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitPictures();
    keepTop();
}

// A new width wraps the text and fits the pictures again, which moves
// everything below the start: the section the reader went to would slide
// away, and a picture above it would take its place.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the browser handles the resize, so the top is still read from the old
    // layout. A position already noted is kept, because a second resize before keepTop would note
    // a place that has already slid. At the very start of the page there is nothing to keep.
    if (watched == txtManual && event->type() == QEvent::Resize && topPosition_ < 0 &&
        txtManual->verticalScrollBar()->value() > 0) {
        // A position in the text and not a scroll value, because the same scroll value shows other
        // text after the lines wrap anew.
        topPosition_ = txtManual->cursorForPosition(QPoint(0, 0)).position();
        // The page alone resized (the splitter moved): kept once it is laid out.
        QTimer::singleShot(0, this, [this] {
            fitPictures();
            keepTop();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void HelpWindow::keepTop() {
    // Takes the position and clears it in one step, so that it is used once and the next resize
    // can note a new one.
    const int position = std::exchange(topPosition_, -1);
    if (position < 0)
        return;
    QTextDocument* document = txtManual->document();
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    layout->blockBoundingRect(document->lastBlock()); // the page's whole length
    qreal top = layout->blockBoundingRect(block).top();
    if (const QTextLayout* lines = block.layout()) {
        // The noted position may lie deep inside a long paragraph, so the offset of its line is
        // added: a block at 1000 with the line at 40 scrolls to 1040 and not to the paragraph's
        // start.
        const QTextLine line = lines->lineForTextPosition(position - block.position());
        if (line.isValid())
            top += line.y();
    }
    txtManual->verticalScrollBar()->setValue(qRound(top));
}

// Shrinks pictures wider than the page and gives them back their own size when there is room
// again. With a viewport 700 wide and a document margin of 4, room is 700 - 2 * 4 - 8 = 684.
void HelpWindow::fitPictures() {
    QTextDocument* document = txtManual->document();
    const int room =
        txtManual->viewport()->width() - 2 * static_cast<int>(document->documentMargin()) - 8;
    if (room <= 0)
        return;
    // Found first, changed after: a changed format may split the fragments walked.
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QVector<Picture> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.push_back({it.fragment().position(), it.fragment().length(),
                                    it.fragment().charFormat().toImageFormat()});
    QTextCursor cursor(document);
    for (Picture& picture : pictures) {
        const QString name = picture.format.name();
        // Each picture is loaded and decoded once, as this runs on every resize. One that cannot
        // be decoded is kept with an empty size and passed over below, so it is not tried again.
        if (!pictureSizes_.contains(name)) {
            const QVariant bytes =
                txtManual->loadResource(QTextDocument::ImageResource, QUrl(name));
            pictureSizes_.insert(name, QImage::fromData(bytes.toByteArray()).size());
        }
        const QSize own = pictureSizes_.value(name);
        if (own.isEmpty())
            continue;
        // Always worked out from the picture's own size, so repeated resizing adds up no rounding.
        // With room for 684, a picture of 1000 by 500 becomes 684 by 342; a smaller one is not
        // enlarged.
        const QSize shown =
            own.width() > room ? own.scaled(room, own.height(), Qt::KeepAspectRatio) : own;
        // A picture already at this width is left alone, which saves laying out the page again for
        // nothing.
        if (qRound(picture.format.width()) == shown.width())
            continue;
        picture.format.setWidth(shown.width());
        picture.format.setHeight(shown.height());
        // The selection covers just the picture's fragment, so the new format touches no text
        // beside it. The positions found earlier still fit, because no characters are added or
        // removed.
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}

void HelpWindow::onBack() {
    txtManual->backward();
}

void HelpWindow::onForward() {
    txtManual->forward();
}

// The scroll bar is set as well, so that the first page shows from its top.
void HelpWindow::onContents() {
    txtManual->home();
    txtManual->verticalScrollBar()->setValue(0);
}

// Puts the section's heading at the top of the page.
void HelpWindow::onSectionChosen(int row) {
    // The row is -1 when the list has no current entry; item() then gives null.
    const QListWidgetItem* item = lstContents->item(row);
    if (!item)
        return;
    const QTextBlock block = txtManual->document()->findBlock(item->data(Qt::UserRole).toInt());
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // Moving the cursor makes the next search start from this section. It comes before the scroll
    // bar is set, because it may scroll by itself, just far enough to show the heading.
    txtManual->setTextCursor(cursor);
    // The page is laid out as it is read, so its length is a guess until the
    // end has been laid out, and the scroll bar would stop a jump short of a
    // late heading, on a picture above it: the whole page is laid out first.
    QAbstractTextDocumentLayout* layout = txtManual->document()->documentLayout();
    layout->blockBoundingRect(txtManual->document()->lastBlock());
    const QRectF box = layout->blockBoundingRect(block);
    txtManual->verticalScrollBar()->setValue(static_cast<int>(box.top()));
}

void HelpWindow::onFindNext() {
    find(false);
}

void HelpWindow::onFindPrevious() {
    find(true);
}

// Searches from the text cursor and goes round once. A hit is selected and moves the cursor, so
// the next call goes on from there. An empty field gets the focus in place of a search.
void HelpWindow::find(bool backward) {
    const QString word = txtFind->text();
    if (word.isEmpty()) {
        txtFind->setFocus();
        return;
    }
    // No flag for case or whole words is set, so "race" also finds "Races".
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (txtManual->find(word, flags)) {
        showFindStatus(QString());
        return;
    }
    // Past the end (or the start): once more from the other end.
    const QTextCursor before = txtManual->textCursor();
    // The search starts at the text cursor, so going round means moving the cursor to the other
    // end: to the end when searching backward, to the start otherwise.
    QTextCursor from(txtManual->document());
    from.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    txtManual->setTextCursor(from);
    if (txtManual->find(word, flags)) {
        showFindStatus(backward ? QStringLiteral("Continued from the end.")
                                : QStringLiteral("Continued from the start."));
        return;
    }
    // The word is nowhere in the manual: the reader gets the former cursor and selection back and
    // does not end up at one end of the text.
    txtManual->setTextCursor(before);
    showFindStatus(QStringLiteral("\u201c%1\u201d is not in the manual.").arg(word));
}

void HelpWindow::showFindStatus(const QString& text) {
    lblFindStatus->setText(text);
}

void HelpWindow::onOpenInBrowser() {
    const QString shown = QDir::toNativeSeparators(manual_);
    const QString stays = QStringLiteral("The manual stays open here, in Tallomo's help window.");
    // The browser may start and fail later, when this window may be gone.
    MessageService& messages = context_.messages;
    // Holds the messages by reference and the two texts as copies, but not the window itself, so
    // it can run after the window is closed. The messages must still exist then.
    const auto failed = [&messages, shown, stays](const QString& reason) {
        messages.information(QStringLiteral("The manual %1 could not be opened in a web browser.\n"
                                            "%2\n%3")
                                 .arg(shown, reason, stays));
    };
    // Covers a start that fails at once, or no launcher at all. A failure reported later comes
    // through the callback above with its reason.
    if (!context_.launcher || !context_.launcher->openDocument(manual_, failed))
        context_.messages.information(
            QStringLiteral("No web browser could be started for the manual %1.\n"
                           "%2")
                .arg(shown, stays));
}

// Returns false, with nothing shown, when no manual is installed, so the caller can tell the user.
// The window is not modal: true means it is open, not that it has been read.
bool showHelpWindow(AppContext& context, QWidget* parent) {
    const QString manual = installedManual();
    if (manual.isEmpty())
        return false;
    // An open help window of the same parent is brought to the front with its page as the reader
    // left it. Without a parent there is nowhere to look, and each call makes a new window.
    HelpWindow* window =
        parent ? parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new HelpWindow(context, manual, parent);
        // Nobody keeps the pointer, so the window deletes itself when closed, and the next call
        // finds none and makes a new one. The context must outlive it, as the window keeps a
        // reference.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace tallomo
