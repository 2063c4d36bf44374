#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmImage;
}

// The picture viewer: an entry's picture large, its term and credit below,
// on a background in the main window's tool bar colour.
class TfrmImage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImage(QWidget* parent = nullptr);
    ~TfrmImage() override;

    std::unique_ptr<Ui::TfrmImage> ui;

    // False (and nothing shown) when the file cannot be read as a picture.
    bool loadPicture(const QString& fileName);
    void setTerm(const QString& term);
    void setCredit(const QString& credit);
    void setBackground(const QColor& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Button1Click();
    void setTextColor(const QColor& color);
};
