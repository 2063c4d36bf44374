/*
 * Widgets and helpers for a window without a system frame. Shape and ImageBox repaint as soon as
 * any of their settings changes. ImageBox re-renders SVG art through resourcePicture whenever it
 * is resized, and reports mouse events as signals. WindowDragger moves the window by two routes.
 * On Windows, its application-wide native filter answers hit tests with the caption code, so the
 * system does the drag. Its widget filter covers the other cases: it asks for a system move, or
 * else follows the mouse itself. The focus helpers draw a focus outline and step focus past
 * widgets that cannot be seen.
 */
#include "controls.h"

#include "platform/platform.h"

#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QWindow>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
#endif

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::setBrushColor(const QColor& c)
{
    brush = c;
    update();
}

void Shape::setPenColor(const QColor& c)
{
    pen = c;
    update();
}

void Shape::setPenWidth(int w)
{
    outline = w;
    update();
}

void Shape::setBrushClear(bool c)
{
    clear = c;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!clear) p.fillRect(rect(), brush);
    if (outline > 0) {
        // The outline lies inside the control, as the component library draws it.
        p.setPen(Qt::NoPen);
        p.setBrush(pen);
        const int w = outline;
        const QRect r = rect();
        // When the borders would meet, for example width 2 on a control 4 pixels high, the whole
        // rectangle takes the pen colour instead of four strips.
        if (r.height() <= w * 2 || r.width() <= w * 2) {
            p.fillRect(r, pen);
            return;
        }
        p.drawRect(QRect(r.left(), r.top(), r.width(), w));
        // QRect::bottom() is top + height - 1, so with top 0, height 20 and w 2 this strip covers
        // rows 18 and 19.
        p.drawRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w));
        p.drawRect(QRect(r.left(), r.top(), w, r.height()));
        p.drawRect(QRect(r.right() - w + 1, r.top(), w, r.height()));
    }
}

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

void ImageBox::setPicture(const QPixmap& p)
{
    pixmap = p;
    update();
}

bool ImageBox::loadFromFile(const QString& fileName)
{
    QImageReader reader(fileName);
    // The format comes from the file's bytes, not its extension, so a misnamed image still loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        clear();
        return false;
    }
    setPicture(QPixmap::fromImage(image));
    return true;
}

void ImageBox::setStretch(bool s)
{
    stretched = s;
    update();
}

void ImageBox::setProportional(bool p)
{
    keepAspect = p;
    update();
}

void ImageBox::setCenter(bool c)
{
    centered = c;
    update();
}

void ImageBox::setResourceName(const QString& name)
{
    resource = name;
    // The picture is rendered at the widget's current size; an empty size gives an SVG a null
    // pixmap until resizeEvent renders it again.
    setPicture(resourcePicture(name, size()));
}

void ImageBox::setTint(const QColor& color)
{
    ink = color;
    update();
}

void ImageBox::resizeEvent(QResizeEvent*)
{
    // SVG art is rendered again at the new size so it stays sharp.
    if (!resource.isEmpty() && resource.endsWith(QStringLiteral(".svg")))
        pixmap = resourcePicture(resource, size());
}

void ImageBox::paintEvent(QPaintEvent*)
{
    if (pixmap.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Dividing by the device pixel ratio gives logical size: a 200×100 pixmap at ratio 2 lays out
    // as 100×50.
    const QSize src = pixmap.size() / pixmap.devicePixelRatio();
    QSize target = src;
    // Stretched without keep-aspect fills the box. Stretched with it, or keep-aspect alone with a
    // picture too big for the box, fits the picture while keeping its proportions: 100×50 in an
    // 80×80 box becomes 80×40. Otherwise the natural size stays.
    if (stretched && !keepAspect)
        target = size();
    else if (stretched || (keepAspect && (src.width() > width() || src.height() > height())))
        target = src.scaled(size(), Qt::KeepAspectRatio);
    QPoint at(0, 0);
    // The offset can be negative: a 100-wide picture kept at its size in an 80-wide box starts at
    // x = -10.
    if (centered) at = QPoint((width() - target.width()) / 2, (height() - target.height()) / 2);
    if (!ink.isValid()) {
        p.drawPixmap(QRect(at, target), pixmap);
        return;
    }
    // SourceIn keeps each pixel's alpha and replaces its colour with ink, turning the picture into
    // a one-colour silhouette; the premultiplied ARGB copy supplies the alpha to keep. This copy
    // is rebuilt on every paint.
    QImage tinted = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter inkPainter(&tinted);
    inkPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    inkPainter.fillRect(tinted.rect(), ink);
    inkPainter.end();
    p.drawImage(QRect(at, target), tinted);
}

void ImageBox::enterEvent(QEnterEvent*)
{
    Q_EMIT mouseEntered();
}

void ImageBox::leaveEvent(QEvent*)
{
    Q_EMIT mouseLeft();
}

void ImageBox::mousePressEvent(QMouseEvent* e)
{
    Q_EMIT mousePressed(e->button());
}

void ImageBox::mouseReleaseEvent(QMouseEvent* e)
{
    Q_EMIT mouseReleased(e->button());
    // clicked needs the release inside the box, so a press dragged out and released elsewhere is
    // no click; mouseReleased is sent either way.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
}

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
}

WindowDragger::WindowDragger(QWidget* window, const QList<QWidget*>& list)
    : QObject(window), window(window)
{
    window->installEventFilter(this);
#ifdef Q_OS_WIN
    // Installed on the whole application, so it sees every window's messages; nativeEventFilter
    // drops those whose handle is not this window's.
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
    for (QWidget* w : list) {
        surfaces.append(w);
        w->installEventFilter(this);
    }
}

bool WindowDragger::isSurface(QWidget* w) const
{
    if (w == window) return true;
    for (const auto& s : surfaces)
        if (s == w) return true;
    return false;
}

bool WindowDragger::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !isSurface(w)) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // The window system moves the window where it can; otherwise we follow the mouse.
        if (window->windowHandle() && window->windowHandle()->startSystemMove()) return true;
        dragging = true;
        // grab is the cursor's offset from the frame's corner. A press at (300,200) on a window
        // framed at (250,180) keeps (50,20), and each move puts the window at the cursor minus
        // that offset.
        grab = e->globalPosition().toPoint() - window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (dragging) {
            auto* e = static_cast<QMouseEvent*>(event);
            window->move(e->globalPosition().toPoint() - grab);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (dragging) {
            dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool WindowDragger::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
#ifdef Q_OS_WIN
    auto* msg = static_cast<MSG*>(message);
    // The hit test is sent, never posted, so it always has its answer's place.
    if (eventType != "windows_generic_MSG" || msg->message != WM_NCHITTEST || !window || !result)
        return false;
    // internalWinId: asking winId() would create a native window for the filter's sake.
    if (msg->hwnd != reinterpret_cast<HWND>(window->internalWinId())) return false;
    // The system's own answer comes first; only points it calls client area go on, so resize
    // borders keep their meaning.
    const LRESULT hit = DefWindowProcW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (hit != HTCLIENT) return false;
    // The point asked about is in the message, in the screen's device pixels
    // (not necessarily where the cursor is); Qt's controls are not system
    // windows, so Qt says what covers it.
    POINT point = {GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    if (!ScreenToClient(msg->hwnd, &point)) return false;
    const qreal ratio = window->devicePixelRatioF();
    // Client device pixels become Qt's logical ones: at ratio 1.5 the point (300,150) becomes
    // (200,100).
    QWidget* under = window->childAt(QPoint(qRound(point.x / ratio), qRound(point.y / ratio)));
    // With no child under the point, the window itself is asked about; answering HTCAPTION makes
    // the system treat the point as title bar, so a press there drags.
    if (!isSurface(under ? under : window.data())) return false;
    *result = HTCAPTION;
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
#endif
}

QPixmap resourcePicture(const QString& path, const QSize& size)
{
    if (path.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer svg(path);
        // An unreadable SVG or an empty size gives a null pixmap.
        if (!svg.isValid() || size.isEmpty()) return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        svg.render(&p);
        p.end();
        return QPixmap::fromImage(image);
    }
    // Other files load at their natural size; size is not used.
    return QPixmap(path);
}

void centreOnScreen(QWidget* window)
{
    const QSize screen = platform::current().screenSize();
    // For a 1920×1080 screen and an 800×600 window this gives (560,240); the window's own size is
    // used, not its frame's.
    window->move((screen.width() - window->width()) / 2, (screen.height() - window->height()) / 2);
}

namespace {

class FocusOutline final : public QObject
{
public:
    explicit FocusOutline(QWidget* button) : QObject(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = static_cast<QWidget*>(watched);
        // painting keeps the filter from handling a paint that arrives while the button is
        // painting itself.
        if (event->type() != QEvent::Paint || painting || !button->hasFocus()) return false;
        // The button paints itself first; the outline goes over it.
        painting = true;
        // QWidget::event is protected, so it is called through QObject*; being virtual, it still
        // reaches the button's own handler.
        static_cast<QObject*>(button)->event(event);
        painting = false;
        QPainter p(button);
        QPen pen(button->palette().color(QPalette::ButtonText), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Inset by 1 so the 2-pixel pen, centred on the line, covers from the edge to 2 pixels in
        // and stays inside the button; the miter join keeps the corners square.
        p.drawRect(QRectF(button->rect()).adjusted(1, 1, -1, -1));
        return true;
    }

private:
    bool painting = false;
};

} // namespace

void outlineFocus(QWidget* button)
{
    // The filter is the button's child and is deleted with it; a second call installs a second
    // filter.
    button->installEventFilter(new FocusOutline(button));
}

bool focusPastCovered(QWidget* window, const std::function<bool()>& step)
{
    QWidget* start = window->focusWidget();
    // step moves focus once and returns false when it cannot. The loop stops when focus lands on a
    // widget with some visible region, comes back to where it started, or is lost. The 1000-try
    // bound ends a cycle that never returns to the start, and that case also returns true.
    for (int tries = 0; tries < 1000; ++tries) {
        if (!step()) return false;
        QWidget* now = window->focusWidget();
        if (!now || now == start || !now->visibleRegion().isEmpty()) return true;
    }
    return true;
}
