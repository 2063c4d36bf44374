#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAbout;
}
class Dictionary;

// The program's name, its version and the version of the dictionary data.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(Dictionary* dataModule, QWidget* parent = nullptr);
    ~TfrmAbout() override;

    std::unique_ptr<Ui::TfrmAbout> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SpeedButton11Click();

    Dictionary* dm;
};
