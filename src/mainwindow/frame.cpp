// The main window's frame: borderless geometry, caption bar and its buttons,
// activation look, moving, list painting, tool bar.

#include "formlook.h"
#include "mainwindow.h"
#include "platform/platform.h"
#include "searchpanel.h"
#include "selectedrowdelegate.h"
#include "settings/textcolor.h"
#include "ui_mainwindow.h"
#include "widgets/captionpictures.h"
#include "widgets/controls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>

namespace {

const QColor activeFrame(48, 50, 52);
const QColor inactiveFrame(101, 106, 109);
const QColor activeCaption(68, 71, 73);

constexpr int statusBarHeight = 23;
constexpr int toolBarHeight = 50;

} // namespace

void MainWindow::setupFrame()
{
    formlook::applyDesignProperties(this);
    anchors = new formlook::Anchors(this);
    // The speed buttons are flat: the keyboard's focus shows as an outline in
    // their caption colour, which reads on their face whatever the accent.
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->metaObject() == &QToolButton::staticMetaObject) outlineFocus(b);

    setMinimumSize(1200, 720);
    setMaximumSize(1920, 1080);
    resize(designWidth, designHeight);
    const QSize screen = platform::current().screenSize();
    move((screen.width() - designWidth) / 2, (screen.height() - designHeight) / 2);

    ui->Panel8->installEventFilter(this);
    ui->Panel20->installEventFilter(this);
    ui->Panel7->installEventFilter(this);
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({ui->Panel23->height(), ui->Panel24->height()});

    auto* rows = new SelectedRowDelegate(this);
    for (QListView* list : std::initializer_list<QListView*>{ui->DBGrid1, ui->DBGrid2}) {
        list->setItemDelegate(rows);
        // The lists show their column's colour, the accent behind them.
        formlook::setColor(list, Qt::transparent);
    }

    ui->Label5->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Label5, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ui->PopupMenu1->popup(ui->Label5->mapToGlobal(at)); });

    // Caption buttons: the pointer over, pressing and leaving only change the
    // button's picture; a click acts.
    using Action = void (MainWindow::*)();
    const std::pair<ImageBox*, Action> captionButtons[] = {
        {ui->Image2, &MainWindow::closeWindow},
        {ui->Image7, &MainWindow::toggleMaximized},
        {ui->Image8, &MainWindow::minimizeWindow},
    };
    for (const auto& [box, action] : captionButtons) {
        const auto look = [this, box = box](CaptionLook look) {
            return [this, box, look] { showCaptionButton(box, look); };
        };
        const auto rest = [this, box = box] { showCaptionButton(box, restingCaptionLook()); };
        connect(box, &ImageBox::mouseEntered, this, look(CaptionLook::Hovered));
        connect(box, &ImageBox::mousePressed, this, look(CaptionLook::Pressed));
        connect(box, &ImageBox::mouseReleased, this, rest);
        connect(box, &ImageBox::mouseLeft, this, rest);
        connect(box, &ImageBox::clicked, this, action);
    }

    // The application's own activation changes the caption too, not only the window's.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    showActive();
                else
                    showInactive();
            });

    // The caption text, the logo and the frame move the window.
    new WindowDragger(this, {ui->Label20, ui->Image6});

    showCaptionButtons(CaptionLook::Active);
    alignRegions();
    anchors->applyAll();
}

// ---- Geometry

void MainWindow::alignRegions()
{
    QWidget* area = ui->Panel8;
    const int w = area->width();
    const int h = area->height();
    const int left = ui->Panel1->width();
    const int below = h - statusBarHeight;
    ui->StatusBar1->setGeometry(0, below, w, statusBarHeight);
    ui->Panel1->setGeometry(0, 0, left, below);
    ui->Panel4->setGeometry(left, 0, w - left, toolBarHeight);
    int right = w;
    if (ui->Panel7->isVisibleTo(area)) {
        right = w - ui->Panel7->width();
        ui->Panel7->setGeometry(right, toolBarHeight, ui->Panel7->width(), below - toolBarHeight);
    }
    // The entry panel and the home panel share one place.
    const QRect client(left, toolBarHeight, right - left, below - toolBarHeight);
    ui->Panel2->setGeometry(client);
    ui->Panel6->setGeometry(client);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    anchors->applyAll();
    alignRegions();
    anchors->applyAll();
    search->fitDidYouKnowPicture();
}

bool MainWindow::focusNextPrevChild(bool next)
{
    // The entry panel and the home panel share one place.
    return focusPastCovered(this, [this, next] { return QWidget::focusNextPrevChild(next); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The caption button box and the area below the caption are controls of
    // their own: a press there that no control takes ends there, and never
    // reaches the window to move it.
    if (watched == ui->Panel8 || watched == ui->Panel20) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    if (watched == ui->Panel8 && event->type() == QEvent::Resize)
        alignRegions();
    else if (watched == ui->Panel7 &&
             (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        alignRegions();
        anchors->applyAll();
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::isMaximizedGeometry() const
{
    const QRect work = platform::current().workArea();
    return height() == work.y() + work.height();
}

// ---- Caption look

bool MainWindow::isActiveForCaption() const
{
    return isActiveWindow();
}

QString MainWindow::middleCaptionButton() const
{
    return isMaximizedGeometry() ? QStringLiteral("restore") : QStringLiteral("maximize");
}

void MainWindow::showCaptionButton(ImageBox* box, CaptionLook look)
{
    QString name = box == ui->Image2   ? QStringLiteral("close")
                   : box == ui->Image8 ? QStringLiteral("minimize")
                                       : middleCaptionButton();
    switch (look) {
    case CaptionLook::Active:
        break;
    case CaptionLook::Inactive:
        name += QStringLiteral("-lf");
        break;
    case CaptionLook::Hovered:
        name += QStringLiteral("-mo");
        break;
    case CaptionLook::Pressed:
        name += QStringLiteral("-mc");
        break;
    }
    box->setPicture(captionpictures::picture(name));
}

void MainWindow::showCaptionButtons(CaptionLook look)
{
    for (ImageBox* box : {ui->Image2, ui->Image7, ui->Image8})
        showCaptionButton(box, look);
}

MainWindow::CaptionLook MainWindow::restingCaptionLook() const
{
    return isActiveForCaption() ? CaptionLook::Active : CaptionLook::Inactive;
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            showActive();
        else
            showInactive();
    }
}

void MainWindow::showActive()
{
    formlook::setColor(this, activeFrame);
    formlook::setColor(ui->Label20, activeCaption);
    formlook::setColor(ui->Panel20, formlook::color(ui->Label20));
    showCaptionButtons(CaptionLook::Active);
    platform::current().processEvents();
}

void MainWindow::showInactive()
{
    formlook::setColor(this, inactiveFrame);
    formlook::setColor(ui->Label20, inactiveFrame);
    formlook::setColor(ui->Panel20, formlook::color(ui->Label20));
    showCaptionButtons(CaptionLook::Inactive);
    platform::current().processEvents();
}

// ---- Caption buttons

void MainWindow::closeWindow()
{
    close();
}

void MainWindow::toggleMaximized()
{
    const QSize screen = platform::current().screenSize();
    const bool maximized = isMaximizedGeometry();
    // Maximized is only a geometry here. A state the system set (a key, a
    // double click on the taskbar entry) is cleared first, and its own
    // restore lands before the geometry below.
    constexpr Qt::WindowStates systemStates = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & systemStates) {
        setWindowState(windowState() & ~systemStates);
        platform::current().processEvents();
    }
    if (maximized) {
        resize(minimumWidth(), minimumHeight());
        move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
        ui->Image7->setPicture(captionpictures::picture(QStringLiteral("maximize")));
        ui->Image7->setAccessibleName(QStringLiteral("Maximizar"));
    } else {
        const QRect work = platform::current().workArea();
        // The size limits cut both; on a work area taller than the limit the
        // window stops short of its bottom and never counts as maximized.
        setGeometry(0, 0, qBound(minimumWidth(), screen.width(), maximumWidth()),
                    qBound(minimumHeight(), work.y() + work.height(), maximumHeight()));
        ui->Image7->setPicture(captionpictures::picture(QStringLiteral("restore")));
        ui->Image7->setAccessibleName(QStringLiteral("Restaurar"));
    }
}

void MainWindow::minimizeWindow()
{
    showMinimized();
}

// ---- Accent colours

void MainWindow::applyAccentColors()
{
    applyStoredAccent(*this);
}

QColor MainWindow::accentColor1() const
{
    return formlook::color(ui->Panel1);
}

QColor MainWindow::accentColor2() const
{
    return toolBarColor();
}

void MainWindow::setAccentColor1(const QColor& color)
{
    formlook::setColor(ui->Panel1, color);
    formlook::setColor(ui->Panel7, color);
}

void MainWindow::setAccentColor2(const QColor& color)
{
    formlook::setColor(ui->Panel4, color);
}

void MainWindow::setSpeedButtonColor(const QColor& color)
{
    // Exactly the speed button class, and only this window's: the side
    // windows are our children too, and keep their own colours.
    const QColor caption = textcolor::on(color);
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->window() == this && b->metaObject() == &QToolButton::staticMetaObject) {
            formlook::setColor(b, color);
            formlook::setFontColor(b, caption);
        }
}

void MainWindow::setContrastColor(const QString& control, Paint paint, const QColor& color)
{
    // By name among this window's own controls: the side windows, our
    // children too, use the same designer names.
    QWidget* w = nullptr;
    for (QWidget* c : findChildren<QWidget*>(control))
        if (c->window() == this) {
            w = c;
            break;
        }
    Q_ASSERT_X(w, "setContrastColor", "no such control");
    if (!w) return;
    if (paint == Paint::Font) {
        formlook::setFontColor(w, color);
    } else if (paint == Paint::Picture) {
        if (auto* picture = qobject_cast<ImageBox*>(w)) picture->setTint(color);
    } else if (auto* shape = qobject_cast<Shape*>(w)) {
        // The lines are one pixel high: the pen is all that shows.
        shape->setPenColor(color);
        shape->setBrushColor(color);
    }
}

// ---- Tool bar

QColor MainWindow::toolBarColor() const
{
    ui->Panel4->ensurePolished();
    return formlook::color(ui->Panel4);
}
