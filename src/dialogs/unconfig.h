/*
 * Declares a dialog whose only member is its constructor.
 */
#pragma once

#include <QDialog>

class TfrmConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfig(QWidget* parent = nullptr);
};
