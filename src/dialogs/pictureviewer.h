#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class PictureViewer;
}

// The picture viewer: an entry's picture large, its term and credit below,
// on a background in the main window's tool bar colour.
class PictureViewer : public QDialog
{
    Q_OBJECT
public:
    explicit PictureViewer(QWidget* parent = nullptr);
    ~PictureViewer() override;

    // False (and nothing shown) when the file cannot be read as a picture.
    bool loadPicture(const QString& fileName);
    void setTerm(const QString& term);
    void setCredit(const QString& credit);
    void setBackground(const QColor& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTextColor(const QColor& color);

    std::unique_ptr<Ui::PictureViewer> ui;
};
