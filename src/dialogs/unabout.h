#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAbout;
}
class TDataModule1;

// The program's name, its version and the version of the dictionary data.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(TDataModule1* dataModule, QWidget* parent = nullptr);
    ~TfrmAbout() override;

    std::unique_ptr<Ui::TfrmAbout> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SpeedButton11Click();

    TDataModule1* dm;
};
