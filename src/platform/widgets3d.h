#pragma once

// The 3-D styled controls of Tallomo's windows: frames, panels, picture
// buttons, check and option buttons, the spin button and the gauge. Each one
// can report mouse movement over it (`hovered`), which the windows use for
// hints and for placing the entry window's driver list.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace tallomo {

// Calls `handler` whenever the mouse moves over `widget` (turns mouse tracking on).
void onMouseMove(QWidget* widget, std::function<void()> handler);

// A label whose lines include a long word that cannot wrap (a folder's
// path) shortens that word in the middle to the label's width, so that
// neither end is cut off; the tool tip then holds the whole text.
void shortenLongWords(QLabel* label);

// A 3-D frame, optionally captioned; children are placed on it by twips.
class Frame3D : public QGroupBox {
    Q_OBJECT
public:
    explicit Frame3D(const QString& caption = QString(), QWidget* parent = nullptr);
};

// A 3-D panel used as caption, value display or status line; its text is plain.
class Panel3D : public QLabel {
    Q_OBJECT
public:
    enum class Bevel { Raised, Inset, None };
    explicit Panel3D(const QString& caption = QString(), QWidget* parent = nullptr,
                     Bevel bevel = Bevel::Raised);
    void setBevel(Bevel bevel);
};

// A push button with its picture above its caption.
class PictureButton : public QToolButton {
    Q_OBJECT
public:
    explicit PictureButton(const QString& caption, const QIcon& picture = QIcon(),
                           QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Caption on the bottom line and the picture centred above it, so that the
    // captions of a row of buttons line up whatever their widths.
    void paintEvent(QPaintEvent* event) override;
};

class Check3D : public QCheckBox {
    Q_OBJECT
public:
    explicit Check3D(const QString& caption = QString(), QWidget* parent = nullptr);
};

class Option3D : public QRadioButton {
    Q_OBJECT
public:
    explicit Option3D(const QString& caption = QString(), QWidget* parent = nullptr);
};

// Two arrow buttons with separate up and down signals. Vertical: up above,
// down below; horizontal: down on the left, up on the right. The arrows are
// the children "spinUp" and "spinDown".
class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

Q_SIGNALS:
    void spinUp();
    void spinDown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Qt::Orientation orientation_;
    QToolButton* up_;
    QToolButton* down_;
};

// Progress gauge, 0..100; values outside are held at the nearest end.
class Gauge : public QProgressBar {
    Q_OBJECT
public:
    explicit Gauge(QWidget* parent = nullptr);
    // Shows the new value at once (one repaint when visible); an unchanged value does nothing.
    void setGaugeValue(int value);
};

} // namespace tallomo
