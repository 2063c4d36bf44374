/*
 * Shows a picture with its term and credit in a frameless window of fixed size. Callers fill it
 * through loadPicture, setTerm, setCredit and setBackground. Each background change recolours both
 * labels with the colour that textcolor::on picks for that background.
 */
#include "pictureviewer.h"

#include "settings/textcolor.h"
#include "ui_pictureviewer.h"
#include "widgets/controls.h"

#include <QShowEvent>

PictureViewer::PictureViewer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::PictureViewer>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // The 5-pixel frame is the window's own colour around the background shape.
    QPalette frame = palette();
    frame.setColor(QPalette::Window, QColor(84, 87, 90));
    setPalette(frame);
    // Auto-fill makes the palette's window colour paint the frame.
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
    connect(ui->Button1, &QPushButton::clicked, this, &PictureViewer::close);
}

PictureViewer::~PictureViewer() = default;

void PictureViewer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show that the program asks for centres the window; a spontaneous one, such as a
    // restore, keeps the window where it is.
    if (event->spontaneous()) return;
    centreOnScreen(this);
}

bool PictureViewer::loadPicture(const QString& fileName)
{
    return ui->Image1->loadFromFile(fileName);
}

void PictureViewer::setTerm(const QString& term)
{
    ui->Label1->setText(term);
}

void PictureViewer::setCredit(const QString& credit)
{
    ui->Label2->setText(credit);
}

void PictureViewer::setBackground(const QColor& color)
{
    ui->Shape1->setBrushColor(color);
    // The term and the credit stand on this colour, whichever the user chose.
    setTextColor(textcolor::on(color));
}

void PictureViewer::setTextColor(const QColor& color)
{
    for (QLabel* label : {ui->Label1, ui->Label2}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, color);
        label->setPalette(text);
    }
}
