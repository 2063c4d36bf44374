#include "unimage.h"

TfrmImage::TfrmImage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImage"));
    setWindowTitle(QStringLiteral("Dicionário Obravix Desktop"));
}
