// Renders the program icon at the sizes the desktop expects:
//   obravix-icons SVG OUTDIR SIZE...     OUTDIR/SIZE.png for each size (icon themes)
//   obravix-icons SVG FILE.ico SIZE...   one Windows icon holding every size
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

namespace {

QImage render(QSvgRenderer& svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

template <typename T> void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// An ICO file whose images are PNG streams, as Windows reads them since Vista:
// a header, one directory entry per image, then the images.
QByteArray icoFile(const QList<QImage>& images)
{
    QByteArray header;
    append<quint16>(header, 0);
    append<quint16>(header, 1);
    append<quint16>(header, quint16(images.size()));
    QByteArray data;
    const quint32 firstImage = quint32(6 + 16 * images.size());
    for (const QImage& image : images) {
        const QByteArray stream = png(image);
        // A side of 256 is written as 0.
        header.append(char(image.width() & 0xff));
        header.append(char(image.height() & 0xff));
        header.append(char(0)); // no palette
        header.append(char(0));
        append<quint16>(header, 1);  // colour planes
        append<quint16>(header, 32); // bits per pixel
        append<quint32>(header, quint32(stream.size()));
        append<quint32>(header, firstImage + quint32(data.size()));
        data.append(stream);
    }
    return header + data;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "uso: obravix-icons SVG PASTA|ARQUIVO.ico TAMANHO...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "não foi possível ler %s\n", qPrintable(args[1]));
        return 1;
    }
    const bool ico = args[2].endsWith(QStringLiteral(".ico"));
    QList<QImage> images;
    for (const QString& text : args.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0 || (ico && size > 256)) {
            std::fprintf(stderr, "tamanho inválido: %s\n", qPrintable(text));
            return 2;
        }
        images.append(render(svg, size));
    }

    if (ico) {
        QSaveFile file(args[2]);
        if (!file.open(QIODevice::WriteOnly) || file.write(icoFile(images)) < 0 || !file.commit()) {
            std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    const QDir out(args[2]);
    out.mkpath(QStringLiteral("."));
    for (const QImage& image : images) {
        const QString file = out.filePath(QString::number(image.width()) + QStringLiteral(".png"));
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
