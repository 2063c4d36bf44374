// Builds the demo installation from the sources in demo/: the dictionary
// file, the entry pictures (extension-less files in media/), the manual as
// PDF and the update folder with the release notes of the data, laid out as
// the installer would. The data version is 1 unless given: a package built
// with a higher one is an upgrade of the data for those who installed an
// older one.
#include "dictionarybuilder/dictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>

namespace {

// Prints the reason under the program's name on standard error and returns 1, so that main can end
// with `return fail(...)` as its exit code.
int fail(const QString& why)
{
    std::fprintf(stderr, "makedemo: %s\n", qPrintable(why));
    return 1;
}

// The picture of an SVG at a size that keeps its proportions.
QImage render(const QString& svgFile, int width)
{
    QSvgRenderer svg(svgFile);
    // An unreadable SVG gives a null image, which the picture loop reports as invalid.
    if (!svg.isValid()) return {};
    const QSizeF view = svg.viewBoxF().size();
    // Keeps the viewBox's proportions. For example, a 200×100 viewBox at width 640 gives 640×320.
    // A viewBox of zero width falls back to a square.
    const int height = view.width() > 0 ? int(width * view.height() / view.width()) : width;
    QImage image(width, height, QImage::Format_RGB32);
    // RGB32 has no alpha, so the image is filled white first; transparent parts of the SVG then
    // show white.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    return image;
}

bool writePdf(const QString& html, const QString& pdf)
{
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Dicionário Obravix Desktop — Manual do usuário"));
    writer.setCreator(QStringLiteral("Dicionário Obravix Desktop"));
    QTextDocument doc;
    // Open Sans is found only because main registered the bundled faces before the manual is
    // printed.
    QFont font(QStringLiteral("Open Sans"));
    font.setPointSize(11);
    doc.setDefaultFont(font);
    doc.setHtml(html);
    doc.print(&writer);
    // print reports nothing, so success is judged by the PDF having been written with some
    // content.
    return QFileInfo(pdf).size() > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int dataVersion = 1;
    // The option is taken only as the first argument and only with exactly four arguments. For
    // example, "--data-version 2 SRC OUT" gives version 2 and leaves [SRC, OUT]. Any other
    // placement leaves a count that the next check rejects.
    if (args.size() == 4 && args[0] == QLatin1String("--data-version")) {
        bool ok = false;
        dataVersion = args[1].toInt(&ok);
        if (!ok || dataVersion < 1)
            return fail(QStringLiteral("versão de dados inválida: ") + args[1]);
        args = args.mid(2);
    }
    if (args.size() != 2)
        return fail(QStringLiteral(
            "uso: makedemo [--data-version N] PASTA-DAS-FONTES PASTA-DA-INSTALACAO"));
    const QDir src(args[0]);
    const QDir out(args[1]);
    for (const char* face : {"Regular", "Bold", "Italic", "BoldItalic"})
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/fonts/OpenSans-%1.ttf").arg(QLatin1String(face)));

    QList<dictionary::Entry> entries;
    QString error;
    if (!dictionary::readEntries(src.filePath(QStringLiteral("entries.tsv")), &entries, &error))
        return fail(error);

    // mkpath also creates the installation folder itself when it does not exist yet.
    for (const char* sub : {"data", "media", "docs", "update"})
        if (!out.mkpath(QString::fromLatin1(sub)))
            return fail(QStringLiteral("não foi possível criar ") +
                        out.filePath(QString::fromLatin1(sub)));

    // Pictures: each SVG becomes media/<stem>; JPEG where an entry names it so.
    QHash<QString, QByteArray> formatOf;
    // Maps each entry's picture name, less its four-character extension, to a format. For example,
    // "gato.jpg" maps gato to JPEG, and any other extension maps to PNG. Names of four characters
    // or fewer are passed over.
    for (const auto& e : entries)
        if (e.imagem.size() > 4)
            formatOf.insert(e.imagem.left(e.imagem.size() - 4),
                            e.imagem.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ? "JPEG"
                                                                                           : "PNG");
    const QDir pictures(src.filePath(QStringLiteral("pictures")));
    int written = 0;
    for (const QFileInfo& svg : pictures.entryInfoList({QStringLiteral("*.svg")}, QDir::Files)) {
        const QString stem = svg.completeBaseName();
        const QImage image = render(svg.filePath(), 640);
        if (image.isNull()) return fail(svg.filePath() + QStringLiteral(": SVG inválido"));
        // The file gets no extension, so the format must be named here. An SVG that no entry names
        // becomes PNG.
        const QByteArray format = formatOf.value(stem, "PNG");
        // The quality of 90 applies to the JPEG pictures.
        if (!image.save(out.filePath(QStringLiteral("media/") + stem), format.constData(), 90))
            return fail(QStringLiteral("não foi possível gravar a imagem ") + stem);
        ++written;
    }
    // Checked after every SVG is written: the fallback picture has to come from
    // pictures/sem-imagem.svg.
    if (!QFileInfo(out.filePath(QStringLiteral("media/sem-imagem"))).isFile())
        return fail(QStringLiteral("falta pictures/sem-imagem.svg"));

    if (!dictionary::create(out.filePath(QStringLiteral("data/dobravix.data")), entries,
                            dataVersion, {}, &error))
        return fail(QStringLiteral("banco de dados: ") + error);

    // The release notes the what's-new dialog shows after an upgrade.
    QFile notes(src.filePath(QStringLiteral("whatsnew.txt")));
    if (!notes.open(QIODevice::ReadOnly))
        return fail(notes.fileName() + QStringLiteral(": ") + notes.errorString());
    QSaveFile whatsNew(out.filePath(QStringLiteral("update/whatsnew.txt")));
    // The notes' %1, %2 and %3 receive the data version, the entry count and the picture count, in
    // that order. QSaveFile replaces the target only when commit succeeds, so a failed write
    // leaves no partial file.
    if (!whatsNew.open(QIODevice::WriteOnly) ||
        whatsNew.write(QString::fromUtf8(notes.readAll())
                           .arg(dataVersion)
                           .arg(entries.size())
                           .arg(written)
                           .toUtf8()) < 0 ||
        !whatsNew.commit())
        return fail(QStringLiteral("não foi possível gravar update/whatsnew.txt"));

    QFile manual(src.filePath(QStringLiteral("manual/manual.html")));
    if (!manual.open(QIODevice::ReadOnly))
        return fail(manual.fileName() + QStringLiteral(": ") + manual.errorString());
    if (!writePdf(QString::fromUtf8(manual.readAll()),
                  out.filePath(QStringLiteral("docs/manual.pdf"))))
        return fail(QStringLiteral("não foi possível gerar o manual em PDF"));

    std::printf("Instalação de demonstração: %lld verbetes, %d imagens, dados na versão %d.\n",
                static_cast<long long>(entries.size()), written, dataVersion);
    return 0;
}
