// The entry panel: the current entry of the entries query with its picture,
// credit, side boxes and theme; the terms its definition names, as links;
// the definition's type size; the viewer.

#include "entryviewpanel.h"

#include "data/dictionary.h"
#include "data/entryrules.h"
#include "dialogs/pictureviewer.h"
#include "lookup/linkmatch.h"
#include "lookup/searchindex.h"
#include "mainwindow.h"
#include "widgets/controls.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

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

EntryViewPanel::EntryViewPanel(QWidget* window, const Controls& controls, Dictionary& dictionary,
                               const SideWindows& side, std::function<QColor()> viewerBackground)
    : QObject(window), ui(controls), dm(dictionary), side(side),
      viewerBackground(std::move(viewerBackground))
{
    // Queued: the label is given the next entry's text while it is still
    // handling the press on the old one.
    connect(ui.definition, &QLabel::linkActivated, this, &EntryViewPanel::followLink,
            Qt::QueuedConnection);
    // The whole entry first, then the data-aware labels.
    connect(&dm, &Dictionary::currentEntryChanged, this, &EntryViewPanel::showEntry);
    connect(&dm, &Dictionary::currentEntryChanged, this, &EntryViewPanel::refreshLabels);
    connect(&dm, &Dictionary::lookupReset, this, [this] { refreshLabels(dm.currentEntry()); });
    connect(ui.picture, &ImageBox::clicked, this, &EntryViewPanel::openPicture);
    connect(ui.smaller, &QToolButton::clicked, this, &EntryViewPanel::decreaseFontSize);
    connect(ui.larger, &QToolButton::clicked, this, &EntryViewPanel::increaseFontSize);
    connect(ui.defaultSize, &QToolButton::clicked, this, &EntryViewPanel::resetFontSize);
    // The browsers' zoom keys. Ctrl+= is Ctrl++ where "+" needs Shift.
    const struct
    {
        QKeySequence::StandardKey standard;
        const char* other;
        void (EntryViewPanel::*handler)();
    } fontKeys[] = {{QKeySequence::ZoomIn, "Ctrl+=", &EntryViewPanel::increaseFontSize},
                    {QKeySequence::ZoomOut, "Ctrl+-", &EntryViewPanel::decreaseFontSize},
                    {QKeySequence::UnknownKey, "Ctrl+0", &EntryViewPanel::resetFontSize}};
    for (const auto& k : fontKeys) {
        QList<QKeySequence> keys{QKeySequence(QString::fromLatin1(k.other))};
        if (k.standard != QKeySequence::UnknownKey)
            for (const QKeySequence& key : QKeySequence::keyBindings(k.standard))
                if (!keys.contains(key)) keys.append(key);
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, window);
            connect(shortcut, &QShortcut::activated, this, k.handler);
        }
    }
    setDefinitionFontSize(defaultFontSize);
}

void EntryViewPanel::refreshLabels(const Entry& entry)
{
    ui.term->setText(entry.nome);
    ui.synonyms->setText(entry.sinonimos);
    ui.english->setText(entry.ingles);
}

void EntryViewPanel::bringToFront()
{
    ui.panel->raise();
}

void EntryViewPanel::showNothingFound()
{
    ui.term->setText(QStringLiteral("Nada encontrado"));
}

void EntryViewPanel::showEntry(const Entry& entry)
{
    using entryrules::trimmed;
    const QString& imagem = entry.imagem;
    const QString& tema = entry.tema;

    ui.picture->clear();
    ui.panel->raise();
    showDefinition(entry);
    showPicture(imagem, entry.slug);
    ui.credit->setText(entryrules::creditLine(entry.copyright));
    // With no entry shown ("Nada encontrado") there is nothing to keep, copy
    // or share: the buttons say so instead of doing nothing.
    Q_EMIT entryShown(dm.currentRow() >= 0 ? std::optional<Entry>(entry) : std::nullopt);
    ui.synonymsBox->setVisible(!trimmed(entry.sinonimos).isEmpty());
    ui.englishBox->setVisible(!trimmed(entry.ingles).isEmpty());
    if (trimmed(tema).isEmpty()) {
        ui.themeBox->hide();
    } else {
        ui.themeBox->show();
        // An unknown slug keeps the label of the last entry that had a known one.
        if (const auto label = entryrules::themeLabel(tema)) ui.theme->setText(*label);
    }
}

void EntryViewPanel::showDefinition(const Entry& entry)
{
    QLabel* label = ui.definition;
    const QString& text = entry.significado;
    label->setProperty(definitionProperty, text);
    std::vector<lookup::Link> links;
    if (dm.currentRow() >= 0) links = SearchIndex::links(dm.database().handle(), text, entry.nome);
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

QString EntryViewPanel::shownDefinition() const
{
    return ui.definition->property(definitionProperty).toString();
}

QWidget* EntryViewPanel::overlayOnDefinition()
{
    auto* place = new QVBoxLayout(ui.definition);
    place->setContentsMargins(0, 0, 0, 0);
    place->setSizeConstraint(QLayout::SetNoConstraint);
    auto* overlay = new QWidget(ui.definition);
    place->addWidget(overlay);
    place->addStretch();
    return overlay;
}

// The phrase a link reads as names the entry: whoever moves the entry list
// shows it as a pick from the whole list would, so the list, the history
// and the panel follow as for any other entry.
void EntryViewPanel::followLink(const QString& target)
{
    const Entry shown = dm.currentEntry();
    if (shown.significado != shownDefinition()) return;
    const std::vector<lookup::Link> links =
        SearchIndex::links(dm.database().handle(), shown.significado, shown.nome);
    bool isNumber = false;
    const int number = target.toInt(&isNumber);
    if (!isNumber || number < 0 || size_t(number) >= links.size()) return;
    const lookup::Link link = links[size_t(number)];
    Q_EMIT linkFollowed(link.slug, shown.significado.mid(link.start, link.length));
}

void EntryViewPanel::showPicture(const QString& imagem, const QString& slug)
{
    QString file = mediaFile(entryrules::pictureStem(imagem));
    if (file.isEmpty()) file = mediaFile(slug);
    // A file that is not a picture shows the no-picture image like a missing one.
    if (!file.isEmpty() && ui.picture->loadFromFile(file)) return;
    const QString none = mediaFile(QStringLiteral("sem-imagem"));
    if (!none.isEmpty()) ui.picture->loadFromFile(none);
}

void EntryViewPanel::openPicture()
{
    // The viewer shows only the slug-named file, never the one named by imagem.
    const Entry entry = dm.currentEntry();
    const QString file = mediaFile(entry.slug);
    if (file.isEmpty()) return;
    PictureViewer* viewer = side.image;
    if (!viewer->loadPicture(file)) return;
    viewer->setTerm(entry.nome);
    viewer->setBackground(viewerBackground());
    // Unlike the panel's credit line, blanks alone still make a credit here.
    const QString& copyright = entry.copyright;
    viewer->setCredit(copyright.isEmpty() ? QString() : QStringLiteral("Imagem por: ") + copyright);
    viewer->exec();
}

// ---- Type size of the definition

int EntryViewPanel::definitionFontSize() const
{
    return ui.definition->font().pointSize();
}

void EntryViewPanel::setDefinitionFontSize(int points)
{
    QFont f = ui.definition->font();
    f.setPointSize(points);
    ui.definition->setFont(f);
}

void EntryViewPanel::decreaseFontSize()
{
    if (definitionFontSize() >= 10) setDefinitionFontSize(definitionFontSize() - 1);
}

void EntryViewPanel::increaseFontSize()
{
    if (definitionFontSize() < 16) setDefinitionFontSize(definitionFontSize() + 1);
}

void EntryViewPanel::resetFontSize()
{
    setDefinitionFontSize(defaultFontSize);
}
