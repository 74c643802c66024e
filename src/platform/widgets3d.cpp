/*
 * Sets up and draws styled variants of Qt's standard controls, and adds two helpers for any widget
 * or label. Most classes only choose settings in their constructors and leave the work to their Qt
 * base. PictureButton lays out and paints itself: a resize picks the icon size, which the next
 * paint takes as an upper limit. SpinButton arranges two child buttons and passes their clicks on
 * as its own signals. Mouse movement is reported through an event filter, so a control needs no
 * subclass for it.
 */
#include "widgets3d.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace tallomo {

namespace {
// Owned by the widget it watches, so filter and handler go when the widget goes. Whatever the
// handler captures must last as long as that widget.
class MouseMoveFilter : public QObject {
public:
    MouseMoveFilter(QWidget* watched, std::function<void()> handler)
        : QObject(watched)
        , handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A widget with hover enabled can get both event types for one movement, so the handler
        // must bear being called twice.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove)
            handler_();
        // Passes the event on, so that the widget still reacts to the mouse as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};
} // namespace

void onMouseMove(QWidget* widget, std::function<void()> handler) {
    widget->setMouseTracking(true);
    // A second call adds another filter and does not replace the first; both handlers then run.
    widget->installEventFilter(new MouseMoveFilter(widget, std::move(handler)));
}

void shortenLongWords(QLabel* label) {
    // Measures the label as it is now, so call this after its text, font and size are set; a later
    // resize does not shorten again.
    const int width = label->contentsRect().width() - 2 * label->margin() - 2;
    const QFontMetrics metrics = label->fontMetrics();
    QStringList lines = label->text().split(QLatin1Char('\n'));
    bool shortened = false;
    for (QString& line : lines) {
        // A line with a blank can wrap and is left alone, however long it is.
        if (line.contains(QLatin1Char(' ')) || metrics.horizontalAdvance(line) <= width)
            continue;
        line = metrics.elidedText(line, Qt::ElideMiddle, width);
        shortened = true;
    }
    if (!shortened)
        return;
    // The tool tip must be taken before setText replaces the full text.
    label->setToolTip(label->text());
    label->setText(lines.join(QLatin1Char('\n')));
}

Frame3D::Frame3D(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent) {
    setFlat(false);
}

Panel3D::Panel3D(const QString& caption, QWidget* parent, Bevel bevel)
    : QLabel(caption, parent) {
    // Panels show names and race names as typed; "Mike <Big Mike>" is no markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setBevel(bevel);
}

void Panel3D::setBevel(Bevel bevel) {
    switch (bevel) {
    case Bevel::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case Bevel::Inset:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case Bevel::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    }
    setLineWidth(1);
}

PictureButton::PictureButton(const QString& caption, const QIcon& picture, QWidget* parent)
    : QToolButton(parent) {
    setText(caption);
    setIcon(picture);
    setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    setAutoRaise(false);
}

void PictureButton::resizeEvent(QResizeEvent* event) {
    // The picture takes what the caption, if it has one, leaves of the button's height.
    const int captionHeight =
        toolButtonStyle() == Qt::ToolButtonIconOnly ? 0 : fontMetrics().height() + 2;
    // The smaller side limits the square picture, with 8 pixels kept free and 8 as the least size.
    // In a 60 by 60 button with a font 16 high, the caption takes 18, so the side is min(52, 60 -
    // 18 - 8) = 34.
    const int side = std::max(
        8, std::min(event->size().width() - 8, event->size().height() - captionHeight - 8));
    setIconSize(QSize(side, side));
    QToolButton::resizeEvent(event);
}

void PictureButton::paintEvent(QPaintEvent* event) {
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon || icon().isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws only the button's face from this copy; with text and icon left in, it would
    // place them itself and they would appear twice.
    QStyleOptionToolButton bevel = option;
    bevel.text.clear();
    bevel.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, bevel);

    // Picture and caption move one pixel right and down while the button is held or checked, so it
    // looks pressed in.
    const int shift = isDown() || isChecked() ? 1 : 0;
    const QRect inner = rect().adjusted(3 + shift, 3 + shift, -3 + shift, -3 + shift);
    const int textHeight = fontMetrics().height();
    const QRect textRect(inner.left(), inner.bottom() - textHeight, inner.width(), textHeight);
    const QRect pictureRect(inner.left(), inner.top(), inner.width(),
                            textRect.top() - inner.top() - 1);
    const int side = std::max(1, std::min({pictureRect.width(), pictureRect.height(),
                                           iconSize().width(), iconSize().height()}));
    const QIcon::Mode mode = !isEnabled()   ? QIcon::Disabled
                             : underMouse() ? QIcon::Active
                                            : QIcon::Normal;
    const QPixmap picture = icon().pixmap(QSize(side, side), devicePixelRatioF(), mode);
    // The icon may supply a pixmap smaller than asked for, so centring uses its real size, in
    // device-independent pixels as the painter expects.
    const QSize shown = picture.deviceIndependentSize().toSize();
    painter.drawPixmap(pictureRect.left() + (pictureRect.width() - shown.width()) / 2,
                       pictureRect.top() + (pictureRect.height() - shown.height()) / 2, picture);
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}

Check3D::Check3D(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent) {}

Option3D::Option3D(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {}

SpinButton::SpinButton(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation_(orientation)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this)) {
    up_->setObjectName(QStringLiteral("spinUp"));
    down_->setObjectName(QStringLiteral("spinDown"));
    const bool vertical = orientation == Qt::Vertical;
    up_->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    down_->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton* b : {up_, down_}) {
        // Holding an arrow down repeats its clicks, and so spinUp or spinDown.
        b->setAutoRepeat(true);
        // The arrows take no focus, so clicking them leaves the keyboard in the field being
        // edited.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, &SpinButton::spinUp);
    connect(down_, &QToolButton::clicked, this, &SpinButton::spinDown);
}

void SpinButton::resizeEvent(QResizeEvent* event) {
    const QSize s = event->size();
    if (orientation_ == Qt::Vertical) {
        up_->setGeometry(0, 0, s.width(), s.height() / 2);
        // The second button takes the rest, so an odd height leaves no gap: 21 splits into 10 and
        // 11.
        down_->setGeometry(0, s.height() / 2, s.width(), s.height() - s.height() / 2);
    } else {
        down_->setGeometry(0, 0, s.width() / 2, s.height());
        up_->setGeometry(s.width() / 2, 0, s.width() - s.width() / 2, s.height());
    }
    QWidget::resizeEvent(event);
}

Gauge::Gauge(QWidget* parent)
    : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void Gauge::setGaugeValue(int value) {
    value = std::clamp(value, 0, 100);
    if (value == this->value())
        return;
    // QProgressBar repaints on its own only when it thinks a chunk moved; the
    // gauge shows every new value, once.
    setUpdatesEnabled(false);
    setValue(value);
    setUpdatesEnabled(true);
    // repaint() draws at once instead of waiting for the event loop, so the gauge moves even while
    // a long task keeps that loop from running.
    if (isVisible())
        repaint();
}

} // namespace tallomo
