// Browsing: the letter buttons, the theme chooser, next and previous entry,
// the home button and the "Você sabia?" box of the home panel.

#include "data/dictionary.h"
#include "data/entryrules.h"
#include "lookup/lookupsql.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "widgets/controls.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStyledItemDelegate>

namespace {

// The theme list draws its items itself, each 20 pixels high; the style's
// menu-like rows are taller.
class ThemeItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
    }
};

} // namespace

void MainWindow::setupBrowsing()
{
    const QList<QToolButton*> letters = {
        ui->SpeedButton1,  ui->SpeedButton2,  ui->SpeedButton3,  ui->SpeedButton4,
        ui->SpeedButton5,  ui->SpeedButton6,  ui->SpeedButton7,  ui->SpeedButton8,
        ui->SpeedButton9,  ui->SpeedButton10, ui->SpeedButton11, ui->SpeedButton12,
        ui->SpeedButton13, ui->SpeedButton14, ui->SpeedButton15, ui->SpeedButton16,
        ui->SpeedButton17, ui->SpeedButton18, ui->SpeedButton19, ui->SpeedButton20,
        ui->SpeedButton21, ui->SpeedButton22, ui->SpeedButton23, ui->SpeedButton24,
        ui->SpeedButton25, ui->SpeedButton26};
    for (QToolButton* letter : letters)
        connect(letter, &QToolButton::clicked, this, [this, letter] { showLetter(letter); });
    // A choice of the user, also of the item already shown; setting the item
    // from code lists nothing.
    connect(ui->ComboBox1, &QComboBox::activated, this, &MainWindow::showTheme);
    ui->ComboBox1->setItemDelegate(new ThemeItemDelegate(ui->ComboBox1));
    connect(ui->SpeedButton27, &QToolButton::clicked, this, &MainWindow::showNextEntry);
    connect(ui->SpeedButton32, &QToolButton::clicked, this, &MainWindow::showPreviousEntry);
    connect(ui->SpeedButton29, &QToolButton::clicked, this, &MainWindow::goHome);
    connect(ui->SpeedButton37, &QToolButton::clicked, this, &MainWindow::showAnotherDidYouKnow);
}

void MainWindow::showLetter(QObject* Sender)
{
    const auto* button = qobject_cast<QAbstractButton*>(Sender);
    if (!button) return;
    dm->show(lookup::letterStatement(button->text()));
}

void MainWindow::showTheme()
{
    dm->show(lookup::themeStatement(ui->ComboBox1->currentText()));
}

void MainWindow::showNextEntry()
{
    dm->nextEntry();
}

void MainWindow::showPreviousEntry()
{
    dm->previousEntry();
}

void MainWindow::goHome()
{
    ui->Panel6->raise();
}

void MainWindow::showAnotherDidYouKnow()
{
    fillDidYouKnow();
}

void MainWindow::fillDidYouKnow()
{
    const Entry picked = dm->randomPictureEntry();
    ui->Label11->setText(picked.nome);
    ui->Label12->setText(picked.significado);
    // No fall-back picture here: a missing (or unreadable) file keeps the
    // picture of the previous entry.
    const QString stem = entryrules::pictureStem(picked.imagem);
    const QString file = QDir::current().filePath(QStringLiteral("media/") + stem);
    if (QFileInfo(file).isFile()) {
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage picture = reader.read();
        if (!picture.isNull()) ui->Image3->setPicture(QPixmap::fromImage(picture));
    }
}
