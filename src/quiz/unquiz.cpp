/*
 * Constructs the dialog, setting only its object name and window title.
 */
#include "unquiz.h"

TfrmQuiz::TfrmQuiz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuiz"));
    setWindowTitle(QStringLiteral("Quiz"));
}
