#pragma once

#include <QDialog>

class TfrmImage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImage(QWidget* parent = nullptr);
};
