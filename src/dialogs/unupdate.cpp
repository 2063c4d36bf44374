/*
 * Sets only the object name and the update title of the dialog.
 */
#include "unupdate.h"

TfrmUpdate::TfrmUpdate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Atualização concluída"));
}
