#pragma once

#include <QDialog>

class TfrmQuiz : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmQuiz(QWidget* parent = nullptr);
};
