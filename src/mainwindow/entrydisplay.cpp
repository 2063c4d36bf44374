// The entry panel: the current entry of the entries query with its picture,
// credit, side boxes and theme; the definition's type size; the viewer.

#include "data/entryrules.h"
#include "data/undata.h"
#include "dialogs/pictureviewer.h"
#include "formlook.h"
#include "lookup/lookupsql.h"
#include "ui_unprincipal.h"
#include "unprincipal.h"
#include "widgets/controls.h"

#include <QDir>
#include <QFileInfo>
#include <QToolButton>

namespace {

// A picture file of the media folder, relative to the current folder. Empty
// when there is no such file; a folder (as for an empty name) does not count.
QString mediaFile(const QString& name)
{
    const QString path = QDir::current().filePath(QStringLiteral("media/") + name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString field(const Dataset* query, const char* name)
{
    return query->fieldByName(QLatin1String(name));
}

} // namespace

void TfrmPrincipal::setupEntryDisplay()
{
    connect(dm->SQLQuery1, &Dataset::dataChanged, this, &TfrmPrincipal::refreshEntryLabels);
    connect(dm->SQLQuery1, &Dataset::rowsReset, this, &TfrmPrincipal::refreshEntryLabels);
    connect(ui->Image1, &ImageBox::clicked, this, &TfrmPrincipal::Image1Click);
    connect(ui->SpeedButton45, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton45Click);
    connect(ui->SpeedButton47, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton47Click);
    connect(ui->SpeedButton48, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton48Click);
    setDefinitionFontSize(definitionDefaultSize);
}

void TfrmPrincipal::showEntryNamed(const QString& nome)
{
    dm->rerun(dm->SQLQuery1, {lookup::Query::WholeListPlain, {}});
    dm->SQLQuery1->locate(QStringLiteral("nome"), nome);
    DataSource1DataChange();
}

void TfrmPrincipal::refreshEntryLabels()
{
    // A closed query shows nothing; fieldByName reads empty then.
    const Dataset* q = dm->SQLQuery1;
    ui->DBText1->setText(field(q, "nome"));
    ui->DBText2->setText(field(q, "sinonimos"));
    ui->DBText3->setText(field(q, "ingles"));
}

void TfrmPrincipal::DataSource1DataChange()
{
    using entryrules::trimmed;
    const Dataset* q = dm->SQLQuery1;
    const QString imagem = field(q, "imagem");
    const QString tema = field(q, "tema");

    ui->Image1->clear();
    ui->Panel2->raise();
    ui->Label5->setText(field(q, "significado"));
    showEntryPicture(imagem, field(q, "slug"));
    ui->Label7->setText(entryrules::creditLine(field(q, "copyright")));
    // With no entry shown ("Nada encontrado") there is nothing to keep, copy
    // or share: the buttons say so instead of doing nothing.
    const bool entryShown = q->currentRow() >= 0;
    for (QToolButton* b : {ui->SpeedButton34, ui->SpeedButton39, ui->SpeedButton40,
                           ui->SpeedButton41, ui->SpeedButton42, ui->SpeedButton43})
        b->setEnabled(entryShown);
    ui->SpeedButton44->setEnabled(entryShown && !trimmed(imagem).isEmpty());
    ui->Panel17->setVisible(!trimmed(field(q, "sinonimos")).isEmpty());
    ui->Panel18->setVisible(!trimmed(field(q, "ingles")).isEmpty());
    if (trimmed(tema).isEmpty()) {
        ui->Panel19->hide();
    } else {
        ui->Panel19->show();
        // An unknown slug keeps the label of the last entry that had a known one.
        if (const auto label = entryrules::themeLabel(tema)) ui->Label17->setText(*label);
    }
}

void TfrmPrincipal::showEntryPicture(const QString& imagem, const QString& slug)
{
    QString file = mediaFile(entryrules::pictureStem(imagem));
    if (file.isEmpty()) file = mediaFile(slug);
    // A file that is not a picture shows the no-picture image like a missing one.
    if (!file.isEmpty() && ui->Image1->loadFromFile(file)) return;
    const QString none = mediaFile(QStringLiteral("sem-imagem"));
    if (!none.isEmpty()) ui->Image1->loadFromFile(none);
}

void TfrmPrincipal::Image1Click()
{
    // The viewer shows only the slug-named file, never the one named by imagem.
    const Dataset* q = dm->SQLQuery1;
    const QString file = mediaFile(field(q, "slug"));
    if (file.isEmpty()) return;
    PictureViewer* viewer = side.image;
    if (!viewer->loadPicture(file)) return;
    viewer->setTerm(field(q, "nome"));
    viewer->setBackground(formlook::color(ui->Panel4));
    // Unlike the panel's credit line, blanks alone still make a credit here.
    const QString copyright = field(q, "copyright");
    viewer->setCredit(copyright.isEmpty() ? QString() : QStringLiteral("Imagem por: ") + copyright);
    viewer->exec();
}

// ---- Type size of the definition

int TfrmPrincipal::definitionFontSize() const
{
    return ui->Label5->font().pointSize();
}

void TfrmPrincipal::setDefinitionFontSize(int points)
{
    QFont f = ui->Label5->font();
    f.setPointSize(points);
    ui->Label5->setFont(f);
}

void TfrmPrincipal::SpeedButton45Click()
{
    if (definitionFontSize() >= 10) setDefinitionFontSize(definitionFontSize() - 1);
}

void TfrmPrincipal::SpeedButton47Click()
{
    if (definitionFontSize() < 16) setDefinitionFontSize(definitionFontSize() + 1);
}

void TfrmPrincipal::SpeedButton48Click()
{
    setDefinitionFontSize(definitionDefaultSize);
}
