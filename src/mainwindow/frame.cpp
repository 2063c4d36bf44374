// The main window's frame: borderless geometry, caption bar and its buttons,
// activation look, moving, the proportion rule, list painting, tool bar.

#include "data/undata.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/configdialog.h"
#include "dialogs/feedbackdialog.h"
#include "formlook.h"
#include "platform/platform.h"
#include "quiz/quizwindow.h"
#include "selectedrowdelegate.h"
#include "settings/textcolor.h"
#include "ui_unprincipal.h"
#include "unprincipal.h"
#include "widgets/captionpictures.h"
#include "widgets/controls.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <cmath>

namespace {

const QColor activeFrame(48, 50, 52);
const QColor inactiveFrame(101, 106, 109);
const QColor activeCaption(68, 71, 73);

constexpr int statusBarHeight = 23;
constexpr int toolBarHeight = 50;

// Rounds halves to the even neighbour, as the proportion rule wants.
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

void TfrmPrincipal::setupFrame()
{
    formlook::applyDesignProperties(this);
    anchors = new formlook::Anchors(this);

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

    // Caption buttons: each mouse event shows its picture; a click acts.
    using Handler = void (TfrmPrincipal::*)();
    struct CaptionButton
    {
        ImageBox* box;
        Handler enter, down, up, leave, click;
    };
    const CaptionButton captionButtons[] = {
        {ui->Image2, &TfrmPrincipal::Image2MouseEnter, &TfrmPrincipal::Image2MouseDown,
         &TfrmPrincipal::Image2MouseUp, &TfrmPrincipal::Image2MouseLeave,
         &TfrmPrincipal::Image2Click},
        {ui->Image7, &TfrmPrincipal::Image7MouseEnter, &TfrmPrincipal::Image7MouseDown,
         &TfrmPrincipal::Image7MouseUp, &TfrmPrincipal::Image7MouseLeave,
         &TfrmPrincipal::Image7Click},
        {ui->Image8, &TfrmPrincipal::Image8MouseEnter, &TfrmPrincipal::Image8MouseDown,
         &TfrmPrincipal::Image8MouseUp, &TfrmPrincipal::Image8MouseLeave,
         &TfrmPrincipal::Image8Click},
    };
    for (const CaptionButton& b : captionButtons) {
        connect(b.box, &ImageBox::mouseEntered, this, b.enter);
        connect(b.box, &ImageBox::mousePressed, this, b.down);
        connect(b.box, &ImageBox::mouseReleased, this, b.up);
        connect(b.box, &ImageBox::mouseLeft, this, b.leave);
        connect(b.box, &ImageBox::clicked, this, b.click);
    }

    connect(ui->SpeedButton28, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton28Click);
    connect(ui->SpeedButton30, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton30Click);
    connect(ui->SpeedButton31, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton31Click);
    connect(ui->SpeedButton51, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton51Click);
    connect(ui->SpeedButton52, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton52Click);
    connect(ui->SpeedButton53, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton53Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmPrincipal::SpeedButton53Click);

    // The application's own activation changes the caption too, not only the window's.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    FormActivate();
                else
                    FormDeactivate();
            });

    // The caption text, the logo and the frame move the window.
    new WindowDragger(this, {ui->Label20, ui->Image6});

    showCaptionButtons(CaptionLook::Active);
    alignRegions();
    anchors->applyAll();
}

// ---- Geometry

void TfrmPrincipal::alignRegions()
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

void TfrmPrincipal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    anchors->applyAll();
    alignRegions();
    anchors->applyAll();
    FormResize();
}

bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event)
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

bool TfrmPrincipal::isMaximizedGeometry() const
{
    const QRect work = platform::current().workArea();
    return height() == work.y() + work.height();
}

void TfrmPrincipal::FormResize()
{
    ImageBox* picture = ui->Image3;
    const QPixmap shown = picture->picture();
    if (shown.isNull() || shown.height() == 0) return;
    const double ratio = double(shown.width()) / double(shown.height());
    QWidget* text = ui->Panel9;
    const int boxWidth = ui->Panel11->width();
    if (picture->width() > picture->height() * ratio) {
        const int fitted = roundHalfEven(picture->height() * ratio);
        picture->resize(fitted, picture->height());
        text->setGeometry(picture->x() + fitted + 10, text->y(), boxWidth - fitted - 30,
                          text->height());
    } else if (text->width() <= 411) {
        picture->resize(roundHalfEven(picture->height() * ratio), picture->height());
        text->setGeometry(picture->x() + picture->width() + 10, text->y(),
                          boxWidth - picture->width() - 30, text->height());
    }
}

// ---- Caption look

bool TfrmPrincipal::isActiveForCaption() const
{
    return isActiveWindow();
}

QString TfrmPrincipal::middleCaptionButton() const
{
    return isMaximizedGeometry() ? QStringLiteral("restore") : QStringLiteral("maximize");
}

void TfrmPrincipal::showCaptionButton(ImageBox* box, CaptionLook look)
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

void TfrmPrincipal::showCaptionButtons(CaptionLook look)
{
    for (ImageBox* box : {ui->Image2, ui->Image7, ui->Image8})
        showCaptionButton(box, look);
}

TfrmPrincipal::CaptionLook TfrmPrincipal::restingCaptionLook() const
{
    return isActiveForCaption() ? CaptionLook::Active : CaptionLook::Inactive;
}

void TfrmPrincipal::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
}

void TfrmPrincipal::FormActivate()
{
    formlook::setColor(this, activeFrame);
    formlook::setColor(ui->Label20, activeCaption);
    formlook::setColor(ui->Panel20, formlook::color(ui->Label20));
    showCaptionButtons(CaptionLook::Active);
    platform::current().processEvents();
}

void TfrmPrincipal::FormDeactivate()
{
    formlook::setColor(this, inactiveFrame);
    formlook::setColor(ui->Label20, inactiveFrame);
    formlook::setColor(ui->Panel20, formlook::color(ui->Label20));
    showCaptionButtons(CaptionLook::Inactive);
    platform::current().processEvents();
}

// ---- Caption buttons

void TfrmPrincipal::Image2MouseEnter()
{
    showCaptionButton(ui->Image2, CaptionLook::Hovered);
}

void TfrmPrincipal::Image2MouseDown()
{
    showCaptionButton(ui->Image2, CaptionLook::Pressed);
}

void TfrmPrincipal::Image2MouseUp()
{
    showCaptionButton(ui->Image2, restingCaptionLook());
}

void TfrmPrincipal::Image2MouseLeave()
{
    Image2MouseUp();
}

void TfrmPrincipal::Image2Click()
{
    close();
}

void TfrmPrincipal::Image7MouseEnter()
{
    showCaptionButton(ui->Image7, CaptionLook::Hovered);
}

void TfrmPrincipal::Image7MouseDown()
{
    showCaptionButton(ui->Image7, CaptionLook::Pressed);
}

void TfrmPrincipal::Image7MouseUp()
{
    showCaptionButton(ui->Image7, restingCaptionLook());
}

void TfrmPrincipal::Image7MouseLeave()
{
    Image7MouseUp();
}

void TfrmPrincipal::Image7Click()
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
    } else {
        const QRect work = platform::current().workArea();
        // The size limits cut both; on a work area taller than the limit the
        // window stops short of its bottom and never counts as maximized.
        setGeometry(0, 0, qBound(minimumWidth(), screen.width(), maximumWidth()),
                    qBound(minimumHeight(), work.y() + work.height(), maximumHeight()));
        ui->Image7->setPicture(captionpictures::picture(QStringLiteral("restore")));
    }
}

void TfrmPrincipal::Image8MouseEnter()
{
    showCaptionButton(ui->Image8, CaptionLook::Hovered);
}

void TfrmPrincipal::Image8MouseDown()
{
    showCaptionButton(ui->Image8, CaptionLook::Pressed);
}

void TfrmPrincipal::Image8MouseUp()
{
    showCaptionButton(ui->Image8, restingCaptionLook());
}

void TfrmPrincipal::Image8MouseLeave()
{
    Image8MouseUp();
}

void TfrmPrincipal::Image8Click()
{
    showMinimized();
}

// ---- Accent colours

void TfrmPrincipal::applyAccentColors()
{
    applyStoredAccent(*this);
}

QColor TfrmPrincipal::accentColor1() const
{
    return formlook::color(ui->Panel1);
}

QColor TfrmPrincipal::accentColor2() const
{
    return toolBarColor();
}

void TfrmPrincipal::setAccentColor1(const QColor& color)
{
    formlook::setColor(ui->Panel1, color);
    formlook::setColor(ui->Panel7, color);
}

void TfrmPrincipal::setAccentColor2(const QColor& color)
{
    formlook::setColor(ui->Panel4, color);
}

void TfrmPrincipal::setSpeedButtonColor(const QColor& color)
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

void TfrmPrincipal::setContrastColor(const QString& control, Paint paint, const QColor& color)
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

QColor TfrmPrincipal::toolBarColor() const
{
    ui->Panel4->ensurePolished();
    return formlook::color(ui->Panel4);
}

void TfrmPrincipal::SpeedButton28Click()
{
    side.config->exec();
}

void TfrmPrincipal::SpeedButton30Click()
{
    ui->Panel7->setVisible(!ui->Panel7->isVisibleTo(this));
}

void TfrmPrincipal::SpeedButton31Click()
{
    // The manual sits beside the program, relative to the current folder.
    // Unlike the shell alone, the user is told when it cannot be shown.
    const QString manual = QDir::toNativeSeparators(QStringLiteral("./docs/manual.pdf"));
    if (!QFileInfo(manual).isFile())
        platform::current().message(
            QStringLiteral("Erro"),
            QStringLiteral(
                "O manual do programa não foi encontrado. Por favor reinstale o programa."),
            platform::Icon::Error);
    else if (!platform::current().shellOpen(manual))
        platform::current().message(QStringLiteral("Erro"),
                                    QStringLiteral("Não foi possível abrir o manual do programa. "
                                                   "Verifique se há um leitor de PDF instalado."),
                                    platform::Icon::Error);
}

void TfrmPrincipal::SpeedButton51Click()
{
    const auto f = [q = dm->SQLQuery1](const char* name) { return q->fieldByName(name); };
    side.feedBack->open({f("slug"), f("nome"), f("significado"), f("sinonimos"), f("ingles"),
                         f("tema"), f("imagem"), f("copyright")});
}

void TfrmPrincipal::SpeedButton52Click()
{
    side.about->exec();
}

void TfrmPrincipal::SpeedButton53Click()
{
    side.quiz->exec();
}
