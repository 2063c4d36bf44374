#pragma once

#include <QDialog>

class TfrmFeedBack : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFeedBack(QWidget* parent = nullptr);
};
