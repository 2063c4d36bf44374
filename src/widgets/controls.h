#pragma once

#include <QAbstractNativeEventFilter>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

// Small controls in place of the component library's shape, picture and
// clickable label, so forms can carry them under their designer names.

// A filled rectangle with an outline (separator lines, progress bar, chart bars, frames).
class Shape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth)
    Q_PROPERTY(bool brushClear READ brushClear WRITE setBrushClear)
public:
    explicit Shape(QWidget* parent = nullptr);
    QColor brushColor() const { return brush; }
    void setBrushColor(const QColor& c);
    QColor penColor() const { return pen; }
    void setPenColor(const QColor& c);
    int penWidth() const { return outline; }
    void setPenWidth(int w);
    bool brushClear() const { return clear; }
    void setBrushClear(bool c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor brush{Qt::white};
    QColor pen{Qt::black};
    int outline = 1;
    bool clear = false;
};

// A picture control: shows a pixmap stretched, or scaled proportionally and
// centred, and reports the mouse so handlers can react to it.
class ImageBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool proportional READ proportional WRITE setProportional)
    Q_PROPERTY(bool center READ center WRITE setCenter)
    Q_PROPERTY(QString resourceName READ resourceName WRITE setResourceName)
public:
    explicit ImageBox(QWidget* parent = nullptr);

    QPixmap picture() const { return pixmap; }
    void setPicture(const QPixmap& p);
    void clear() { setPicture({}); }
    // Loads a picture file, its format recognised from the content. False (and
    // the picture left cleared) when the file cannot be read as a picture.
    bool loadFromFile(const QString& fileName);

    bool stretch() const { return stretched; }
    void setStretch(bool s);
    bool proportional() const { return keepAspect; }
    void setProportional(bool p);
    bool center() const { return centered; }
    void setCenter(bool c);
    // Designer convenience: a resource path (":/art/logo.svg") loaded at that size.
    QString resourceName() const { return resource; }
    void setResourceName(const QString& name);
    // Draws the picture in this one colour, its shape and edges kept; an
    // invalid colour shows the picture's own colours.
    QColor tint() const { return ink; }
    void setTint(const QColor& color);

Q_SIGNALS:
    void clicked();
    void mouseEntered();
    void mouseLeft();
    void mousePressed(Qt::MouseButton button);
    void mouseReleased(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QPixmap pixmap;
    QString resource;
    QColor ink;
    bool stretched = false;
    bool keepAspect = false;
    bool centered = false;
};

// A label that reports a left click.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent*) override;
};

// Lets a borderless window be moved by pressing the left button on its own
// surface, or on the given surfaces (labels and pictures drawn on the window),
// and dragging. Other controls keep their own mouse handling. The one place
// that decides what moves a window: on Windows the same surfaces answer the
// system's hit test as the caption, so the system moves (and snaps) the window.
class WindowDragger : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    WindowDragger(QWidget* window, const QList<QWidget*>& surfaces = {});
    bool isSurface(QWidget* w) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window;
    QList<QPointer<QWidget>> surfaces;
    QPoint grab;
    bool dragging = false;
};

// A picture from the program's resources: an SVG rendered at the given size.
QPixmap resourcePicture(const QString& path, const QSize& size);

// Draws a 2-pixel outline in the button's text colour (QPalette::ButtonText)
// over a button while it has the keyboard's focus: flat buttons painted from
// their palette show no focus of their own, and a style sheet would replace
// that painting. The caller keeps ButtonText readable on the button's face.
void outlineFocus(QWidget* button);

// Moves the keyboard's focus with `step` (the window's own Tab step) until it
// lands on a control not covered by another: panels that share one place and
// are swapped by stacking stay shown behind the one in front.
bool focusPastCovered(QWidget* window, const std::function<bool()>& step);

// Places a window in the middle of the primary screen, as the platform reports it.
void centreOnScreen(QWidget* window);
