/*
 * Sets only the object name and the title of an empty dialog.
 */
#include "unconfig.h"

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configurações"));
}
