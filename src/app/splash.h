#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class Splash;
}

// The start-up window: product name, a step caption and a growing bar.
class Splash : public QWidget
{
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);
    ~Splash() override;

    // Sets the caption (unless null) and the bar width in pixels.
    void setStep(const QString& caption, int barWidth);
    QString caption() const;
    int barWidth() const;

private:
    std::unique_ptr<Ui::Splash> ui;
};
