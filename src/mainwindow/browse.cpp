// Browsing: the letter buttons, the theme chooser, next and previous entry,
// the home button and the "Você sabia?" box of the home panel.

#include "data/dictionary.h"
#include "data/entryrules.h"
#include "lookup/lookupsql.h"
#include "searchpanel.h"
#include "widgets/controls.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QToolButton>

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

void SearchPanel::setupBrowsing()
{
    for (QToolButton* letter : ui.letters)
        connect(letter, &QToolButton::clicked, this, [this, letter] { showLetter(letter); });
    // A choice of the user, also of the item already shown; setting the item
    // from code lists nothing.
    connect(ui.themes, &QComboBox::activated, this, &SearchPanel::showTheme);
    ui.themes->setItemDelegate(new ThemeItemDelegate(ui.themes));
    connect(ui.next, &QToolButton::clicked, this, &SearchPanel::showNextEntry);
    connect(ui.previous, &QToolButton::clicked, this, &SearchPanel::showPreviousEntry);
    connect(ui.home, &QToolButton::clicked, this, &SearchPanel::goHome);
    connect(ui.anotherTip, &QToolButton::clicked, this, &SearchPanel::showAnotherDidYouKnow);
}

void SearchPanel::showLetter(QObject* Sender)
{
    const auto* button = qobject_cast<QAbstractButton*>(Sender);
    if (!button) return;
    dm.show(lookup::letterStatement(button->text()));
}

void SearchPanel::showTheme()
{
    dm.show(lookup::themeStatement(ui.themes->currentText()));
}

void SearchPanel::showNextEntry()
{
    dm.nextEntry();
}

void SearchPanel::showPreviousEntry()
{
    dm.previousEntry();
}

void SearchPanel::goHome()
{
    ui.homePanel->raise();
}

void SearchPanel::showAnotherDidYouKnow()
{
    fillDidYouKnow();
}

void SearchPanel::fillDidYouKnow()
{
    const Entry picked = dm.randomPictureEntry();
    ui.tipTerm->setText(picked.nome);
    ui.tipText->setText(picked.significado);
    // No fall-back picture here: a missing (or unreadable) file keeps the
    // picture of the previous entry.
    const QString stem = entryrules::pictureStem(picked.imagem);
    const QString file = QDir::current().filePath(QStringLiteral("media/") + stem);
    if (QFileInfo(file).isFile()) {
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage picture = reader.read();
        if (!picture.isNull()) ui.tipPicture->setPicture(QPixmap::fromImage(picture));
    }
}
