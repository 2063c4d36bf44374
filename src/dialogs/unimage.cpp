/*
 * Shows a picture with its term and credit in a frameless window of fixed size. Callers fill it
 * through loadPicture, setTerm, setCredit and setBackground. Setting a background also gives both
 * labels the text colour that textcolor::on picks for it, and Button1 closes the window.
 */
#include "unimage.h"

#include "settings/textcolor.h"
#include "ui_unimage.h"
#include "widgets/controls.h"

#include <QShowEvent>

TfrmImage::TfrmImage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmImage>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // The 5-pixel frame is the window's own colour around the background shape.
    QPalette frame = palette();
    frame.setColor(QPalette::Window, QColor(84, 87, 90));
    setPalette(frame);
    // With auto-fill on, the grey window colour is painted as the frame.
    setAutoFillBackground(true);

    // Until setBackground is called, the labels take their colour from the shape's colour in the
    // form.
    setTextColor(textcolor::on(ui->Shape1->brushColor()));
    QFont term = ui->Label1->font();
    term.setPixelSize(16);
    ui->Label1->setFont(term);
    QFont credit = ui->Label2->font();
    credit.setPixelSize(11);
    ui->Label2->setFont(credit);

    new WindowDragger(this, {ui->Shape1, ui->Image1, ui->Label1, ui->Label2});
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmImage::Button1Click);
}

TfrmImage::~TfrmImage() = default;

void TfrmImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show from the window system, such as a restore, leaves the position alone.
    if (event->spontaneous()) return;
    centreOnScreen(this);
}

bool TfrmImage::loadPicture(const QString& fileName)
{
    return ui->Image1->loadFromFile(fileName);
}

void TfrmImage::setTerm(const QString& term)
{
    ui->Label1->setText(term);
}

void TfrmImage::setCredit(const QString& credit)
{
    ui->Label2->setText(credit);
}

void TfrmImage::setBackground(const QColor& color)
{
    ui->Shape1->setBrushColor(color);
    // The term and the credit stand on this colour, whichever the user chose.
    setTextColor(textcolor::on(color));
}

void TfrmImage::setTextColor(const QColor& color)
{
    for (QLabel* label : {ui->Label1, ui->Label2}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, color);
        label->setPalette(text);
    }
}

void TfrmImage::Button1Click()
{
    close();
}
