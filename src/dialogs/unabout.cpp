#include "unabout.h"

#include "data/dictionary.h"
#include "ui_unabout.h"
#include "widgets/controls.h"

#include <QShowEvent>

TfrmAbout::TfrmAbout(Dictionary* dataModule, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>()), dm(dataModule)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    connect(ui->SpeedButton11, &QToolButton::clicked, this, &TfrmAbout::SpeedButton11Click);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    centreOnScreen(this);
    FormShow();
}

void TfrmAbout::FormShow()
{
    // The config query stays open from the start-up on; its text is shown as
    // stored, not as the number the start-up took from it.
    ui->Label3->setText(QStringLiteral("Versão de dados: #") + dm->dataVersionText());
}

void TfrmAbout::SpeedButton11Click()
{
    accept();
}
