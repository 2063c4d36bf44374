/*
 * Shows the program's about box at its designed fixed size, on top of other windows, closed by
 * accepting when SpeedButton11 is clicked.
 */
#include "aboutdialog.h"

#include "ui_aboutdialog.h"
#include "widgets/controls.h"

#include <QShowEvent>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    connect(ui->SpeedButton11, &QToolButton::clicked, this, &AboutDialog::accept);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events from the window system skip re-centring, so only a show the program requests
    // moves the dialog.
    if (event->spontaneous()) return;
    centreOnScreen(this);
}

void AboutDialog::setDataVersion(const QString& stored)
{
    ui->Label3->setText(QStringLiteral("Versão de dados: #") + stored);
}
