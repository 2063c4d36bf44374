#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmSplash;
}

// The start-up window: product name, a step caption and a growing bar.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // Sets the caption (unless null) and the bar width in pixels.
    void setStep(const QString& caption, int barWidth);
    QString caption() const;
    int barWidth() const;

    std::unique_ptr<Ui::TfrmSplash> ui;
};
