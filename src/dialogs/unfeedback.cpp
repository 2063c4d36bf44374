/*
 * Sets only the object name and the report title of the dialog.
 */
#include "unfeedback.h"

TfrmFeedBack::TfrmFeedBack(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFeedBack"));
    setWindowTitle(QStringLiteral("Ajude-nos a melhorar o Dicionário Obravix."));
}
