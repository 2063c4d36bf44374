// The entry panel: the current entry of the entries query with its picture,
// credit, side boxes and theme; the definition's type size; the viewer.

#include "data/dictionary.h"
#include "data/entryrules.h"
#include "dialogs/pictureviewer.h"
#include "formlook.h"
#include "lookup/lookupsql.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "widgets/controls.h"

#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QToolButton>

namespace {

// A picture file of the media folder, relative to the current folder. Empty
// when there is no such file; a folder (as for an empty name) does not count.
QString mediaFile(const QString& name)
{
    const QString path = QDir::current().filePath(QStringLiteral("media/") + name);
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

void MainWindow::setupEntryDisplay()
{
    connect(dm, &Dictionary::currentEntryChanged, this, &MainWindow::refreshEntryLabels);
    connect(dm, &Dictionary::lookupReset, this, [this] { refreshEntryLabels(dm->currentEntry()); });
    connect(ui->Image1, &ImageBox::clicked, this, &MainWindow::openPicture);
    connect(ui->SpeedButton45, &QToolButton::clicked, this, &MainWindow::decreaseFontSize);
    connect(ui->SpeedButton47, &QToolButton::clicked, this, &MainWindow::increaseFontSize);
    connect(ui->SpeedButton48, &QToolButton::clicked, this, &MainWindow::resetFontSize);
    // The browsers' zoom keys. Ctrl+= is Ctrl++ where "+" needs Shift.
    const struct
    {
        QKeySequence::StandardKey standard;
        const char* other;
        void (MainWindow::*handler)();
    } fontKeys[] = {{QKeySequence::ZoomIn, "Ctrl+=", &MainWindow::increaseFontSize},
                    {QKeySequence::ZoomOut, "Ctrl+-", &MainWindow::decreaseFontSize},
                    {QKeySequence::UnknownKey, "Ctrl+0", &MainWindow::resetFontSize}};
    for (const auto& k : fontKeys) {
        QList<QKeySequence> keys{QKeySequence(QString::fromLatin1(k.other))};
        if (k.standard != QKeySequence::UnknownKey)
            for (const QKeySequence& key : QKeySequence::keyBindings(k.standard))
                if (!keys.contains(key)) keys.append(key);
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            connect(shortcut, &QShortcut::activated, this, k.handler);
        }
    }
    setDefinitionFontSize(definitionDefaultSize);
}

void MainWindow::showEntryNamed(const QString& nome)
{
    dm->show({lookup::Query::WholeListPlain, {}});
    dm->locate(QStringLiteral("nome"), nome);
    entryMoved(dm->currentEntry());
}

void MainWindow::refreshEntryLabels(const Entry& entry)
{
    ui->DBText1->setText(entry.nome);
    ui->DBText2->setText(entry.sinonimos);
    ui->DBText3->setText(entry.ingles);
}

void MainWindow::entryMoved(const Entry& entry)
{
    using entryrules::trimmed;
    const QString& imagem = entry.imagem;
    const QString& tema = entry.tema;

    ui->Image1->clear();
    ui->Panel2->raise();
    ui->Label5->setText(entry.significado);
    showEntryPicture(imagem, entry.slug);
    ui->Label7->setText(entryrules::creditLine(entry.copyright));
    // With no entry shown ("Nada encontrado") there is nothing to keep, copy
    // or share: the buttons say so instead of doing nothing.
    const bool entryShown = dm->currentRow() >= 0;
    for (QToolButton* b : {ui->SpeedButton34, ui->SpeedButton39, ui->SpeedButton40,
                           ui->SpeedButton41, ui->SpeedButton42, ui->SpeedButton43})
        b->setEnabled(entryShown);
    ui->SpeedButton44->setEnabled(entryShown && !trimmed(imagem).isEmpty());
    ui->Panel17->setVisible(!trimmed(entry.sinonimos).isEmpty());
    ui->Panel18->setVisible(!trimmed(entry.ingles).isEmpty());
    if (trimmed(tema).isEmpty()) {
        ui->Panel19->hide();
    } else {
        ui->Panel19->show();
        // An unknown slug keeps the label of the last entry that had a known one.
        if (const auto label = entryrules::themeLabel(tema)) ui->Label17->setText(*label);
    }
}

void MainWindow::showEntryPicture(const QString& imagem, const QString& slug)
{
    QString file = mediaFile(entryrules::pictureStem(imagem));
    if (file.isEmpty()) file = mediaFile(slug);
    // A file that is not a picture shows the no-picture image like a missing one.
    if (!file.isEmpty() && ui->Image1->loadFromFile(file)) return;
    const QString none = mediaFile(QStringLiteral("sem-imagem"));
    if (!none.isEmpty()) ui->Image1->loadFromFile(none);
}

void MainWindow::openPicture()
{
    // The viewer shows only the slug-named file, never the one named by imagem.
    const Entry entry = dm->currentEntry();
    const QString file = mediaFile(entry.slug);
    if (file.isEmpty()) return;
    PictureViewer* viewer = side.image;
    if (!viewer->loadPicture(file)) return;
    viewer->setTerm(entry.nome);
    viewer->setBackground(formlook::color(ui->Panel4));
    // Unlike the panel's credit line, blanks alone still make a credit here.
    const QString& copyright = entry.copyright;
    viewer->setCredit(copyright.isEmpty() ? QString() : QStringLiteral("Imagem por: ") + copyright);
    viewer->exec();
}

// ---- Type size of the definition

int MainWindow::definitionFontSize() const
{
    return ui->Label5->font().pointSize();
}

void MainWindow::setDefinitionFontSize(int points)
{
    QFont f = ui->Label5->font();
    f.setPointSize(points);
    ui->Label5->setFont(f);
}

void MainWindow::decreaseFontSize()
{
    if (definitionFontSize() >= 10) setDefinitionFontSize(definitionFontSize() - 1);
}

void MainWindow::increaseFontSize()
{
    if (definitionFontSize() < 16) setDefinitionFontSize(definitionFontSize() + 1);
}

void MainWindow::resetFontSize()
{
    setDefinitionFontSize(definitionDefaultSize);
}
