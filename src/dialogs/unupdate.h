/*
 * Declares a dialog whose only member is its constructor.
 */
#pragma once

#include <QDialog>

class TfrmUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUpdate(QWidget* parent = nullptr);
};
