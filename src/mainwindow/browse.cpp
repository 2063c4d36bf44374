// Browsing: the letter buttons, the theme chooser, next and previous entry,
// the home button and the "Você sabia?" box of the home panel.

#include "data/dictionary.h"
#include "data/entryrules.h"
#include "lookup/lookupsql.h"
#include "ui_unprincipal.h"
#include "unprincipal.h"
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

void TfrmPrincipal::setupBrowsing()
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
        connect(letter, &QToolButton::clicked, this, [this, letter] { SpeedButton1Click(letter); });
    // A choice of the user, also of the item already shown; setting the item
    // from code lists nothing.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TfrmPrincipal::ComboBox1Change);
    ui->ComboBox1->setItemDelegate(new ThemeItemDelegate(ui->ComboBox1));
    connect(ui->SpeedButton27, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton27Click);
    connect(ui->SpeedButton32, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton32Click);
    connect(ui->SpeedButton29, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton29Click);
    connect(ui->SpeedButton37, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton37Click);
}

void TfrmPrincipal::SpeedButton1Click(QObject* Sender)
{
    const auto* button = qobject_cast<QAbstractButton*>(Sender);
    if (!button) return;
    dm->rerun(dm->SQLQuery1, lookup::letterStatement(button->text()));
}

void TfrmPrincipal::ComboBox1Change()
{
    dm->SQLQuery1->close();
    dm->rerun(dm->SQLQuery1, lookup::themeStatement(ui->ComboBox1->currentText()));
}

void TfrmPrincipal::SpeedButton27Click()
{
    dm->SQLQuery1->next();
}

void TfrmPrincipal::SpeedButton32Click()
{
    dm->SQLQuery1->prior();
}

void TfrmPrincipal::SpeedButton29Click()
{
    ui->Panel6->raise();
}

void TfrmPrincipal::SpeedButton37Click()
{
    fillDidYouKnow();
}

void TfrmPrincipal::fillDidYouKnow()
{
    Dataset* q = dm->SQLQuery4;
    dm->rerun(q, {lookup::Query::RandomPicture, {}});
    ui->Label11->setText(q->fieldByName(QStringLiteral("nome")));
    ui->Label12->setText(q->fieldByName(QStringLiteral("significado")));
    // No fall-back picture here: a missing (or unreadable) file keeps the
    // picture of the previous entry.
    const QString stem = entryrules::pictureStem(q->fieldByName(QStringLiteral("imagem")));
    const QString file = QDir::current().filePath(QStringLiteral("media/") + stem);
    if (QFileInfo(file).isFile()) {
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage picture = reader.read();
        if (!picture.isNull()) ui->Image3->setPicture(QPixmap::fromImage(picture));
    }
    q->close();
}
