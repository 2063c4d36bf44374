// Browsing: the letter buttons, the theme chooser, next and previous entry,
// the home button and the "Você sabia?" box of the home panel, its picture
// kept in proportion.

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
#include <cmath>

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

// Rounds halves to the even neighbour, as the proportion rule wants.
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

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

void SearchPanel::setLetterEnabled(const QString& letter, bool enabled)
{
    for (QToolButton* button : ui.letters)
        if (button->text() == letter) button->setEnabled(enabled);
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

// The picture keeps its proportion in the box; the text beside it takes the
// rest of the box's width.
void SearchPanel::fitDidYouKnowPicture()
{
    ImageBox* picture = ui.tipPicture;
    const QPixmap shown = picture->picture();
    if (shown.isNull() || shown.height() == 0) return;
    const double ratio = double(shown.width()) / double(shown.height());
    QWidget* text = ui.tipTextBox;
    const int boxWidth = ui.tipBox->width();
    if (picture->width() > picture->height() * ratio) {
        const int fitted = roundHalfEven(picture->height() * ratio);
        picture->resize(fitted, picture->height());
        text->setGeometry(picture->x() + fitted + 10, text->y(), boxWidth - fitted - 30,
                          text->height());
    } else if (text->width() <= 411) {
        picture->resize(roundHalfEven(picture->height() * ratio), picture->height());
        text->setGeometry(picture->x() + picture->width() + 10, text->y(),
                          boxWidth - picture->width() - 30, text->height());
    }
}
