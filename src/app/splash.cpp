/*
 * A frameless, always-on-top splash window of fixed size, centred on the screen. setStep changes
 * its caption and bar, and caption and barWidth read them back from the form.
 */
#include "splash.h"

#include "platform/platform.h"
#include "ui_splash.h"

Splash::Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::Splash>())
{
    ui->setupUi(this);
    setFixedSize(485, 347);
    const QSize screen = platform::current().screenSize();
    // For a 1920x1080 screen this gives x = (1920-485)/2 = 717 and y = (1080-347)/2 = 366.
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    // A null caption keeps the form's own text, and width 0 starts with no bar.
    setStep({}, 0);
}

Splash::~Splash() = default;

void Splash::setStep(const QString& caption, int barWidth)
{
    if (!caption.isNull()) ui->Label2->setText(caption);
    ui->Shape1->resize(barWidth, ui->Shape1->height());
    // At zero width the bar is hidden rather than left as an empty shape.
    ui->Shape1->setVisible(barWidth > 0);
    // The marker travels with the end of the bar.
    ui->Image3->move(ui->Shape1->x() + barWidth, ui->Image3->y());
}

QString Splash::caption() const
{
    return ui->Label2->text();
}

int Splash::barWidth() const
{
    return ui->Shape1->width();
}
