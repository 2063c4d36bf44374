// The entry panel: the current entry of the entries query with its picture,
// credit, side boxes and theme; the terms its definition names, as links;
// the definition's type size; the viewer.

#include "data/dictionary.h"
#include "data/entryrules.h"
#include "dialogs/pictureviewer.h"
#include "formlook.h"
#include "history/entrykey.h"
#include "lookup/fold.h"
#include "lookup/linkmatch.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "widgets/controls.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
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

// The links look like the other texts to follow in the window (the
// suggestions under "Nada encontrado") and like the tool bar's pictures.
const QString linkStyle = QStringLiteral("color: #0054a6; text-decoration: underline");
// The label holds the definition marked up; the text itself is kept beside it.
const char* const definitionProperty = "definition";

void appendEscaped(QString* html, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // One line end, whichever way the text was written.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            html->append(QLatin1String("<br />"));
        } else if (c == u'<') {
            html->append(QLatin1String("&lt;"));
        } else if (c == u'>') {
            html->append(QLatin1String("&gt;"));
        } else if (c == u'&') {
            html->append(QLatin1String("&amp;"));
        } else {
            html->append(c);
        }
    }
}

// The definition as rich text that reads exactly as the text typed: nothing
// in it is markup, blanks and line ends stay, and each linked phrase is an
// anchor whose target is its number among the links.
QString definitionHtml(const QString& text, const std::vector<lookup::Link>& links)
{
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap\">");
    int at = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        const lookup::Link& link = links[i];
        appendEscaped(&html, QStringView(text).mid(at, link.start - at));
        html += QStringLiteral("<a href=\"%1\" style=\"%2\">").arg(i).arg(linkStyle);
        appendEscaped(&html, QStringView(text).mid(link.start, link.length));
        html += QLatin1String("</a>");
        at = link.start + link.length;
    }
    appendEscaped(&html, QStringView(text).mid(at));
    html += QLatin1String("</div>");
    return html;
}

} // namespace

void MainWindow::setupEntryDisplay()
{
    // Queued: the label is given the next entry's text while it is still
    // handling the press on the old one.
    connect(ui->Label5, &QLabel::linkActivated, this, &MainWindow::followLink,
            Qt::QueuedConnection);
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
    showEntryKey({QString(), nome});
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
    showDefinition(entry);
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

void MainWindow::showDefinition(const Entry& entry)
{
    QLabel* label = ui->Label5;
    const QString& text = entry.significado;
    label->setProperty(definitionProperty, text);
    std::vector<lookup::Link> links;
    if (dm->currentRow() >= 0)
        links = SearchIndex::links(dm->database().handle(), text, entry.nome);
    label->setText(text.isEmpty() ? QString() : definitionHtml(text, links));
    // A screen reader reads the text itself: a label's own reading would drop
    // each '&' as a shortcut mark.
    label->setAccessibleName(text);
    // With links, Tab walks through them and Enter follows one; a click
    // elsewhere in the text leaves the focus where it was.
    label->setTextInteractionFlags(links.empty() ? Qt::NoTextInteraction
                                                 : Qt::LinksAccessibleByMouse |
                                                       Qt::LinksAccessibleByKeyboard);
    label->setFocusPolicy(links.empty() ? Qt::NoFocus : Qt::TabFocus);
}

QString MainWindow::shownDefinition() const
{
    return ui->Label5->property(definitionProperty).toString();
}

// Shows the entry a link names as a pick from the whole list would, so the
// list, the history and the panel follow as for any other entry.
void MainWindow::followLink(const QString& target)
{
    const Entry shown = dm->currentEntry();
    if (shown.significado != shownDefinition()) return;
    const std::vector<lookup::Link> links =
        SearchIndex::links(dm->database().handle(), shown.significado, shown.nome);
    bool isNumber = false;
    const int number = target.toInt(&isNumber);
    if (!isNumber || number < 0 || size_t(number) >= links.size()) return;
    const lookup::Link link = links[size_t(number)];
    const QString term = textfold::fold(shown.significado.mid(link.start, link.length));

    dm->show({lookup::Query::WholeListPlain, {}});
    const QString slugField = QStringLiteral("slug");
    if (!dm->locate(slugField, link.slug)) return;
    // Entries may share a slug: of those, the one whose term the phrase reads as.
    for (int row = dm->currentRow(); row >= 0 && row < dm->entryCount(); ++row) {
        const Entry candidate = dm->entryAt(row);
        if (candidate.slug != link.slug) break;
        if (textfold::fold(candidate.nome) == term) {
            if (row != dm->currentRow()) dm->moveToRow(row);
            break;
        }
    }
    entryMoved(dm->currentEntry());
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
