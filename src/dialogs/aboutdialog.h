#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class AboutDialog;
}

// The program's name, its version and the version of the dictionary data.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The data version as the database stores it: shown as stored, not as
    // the number the start-up reads from it.
    void setDataVersion(const QString& stored);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::AboutDialog> ui;
};
