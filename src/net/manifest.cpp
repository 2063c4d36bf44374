#include "manifest.h"

#include <QFile>
#include <QXmlStreamReader>
#include <optional>

namespace {

// Moves to the first child element of the current one named `name`, skipping
// the others whole. False at the end of the current element or on an error.
bool enterChild(QXmlStreamReader& xml, QStringView name)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == name) return true;
        xml.skipCurrentElement();
    }
    return false;
}

// Reads the version and then the rest of the document, so that a file that is
// not well-formed as a whole reads as 0 even when its start looked right.
int versionOf(QXmlStreamReader& xml)
{
    // Token by token up to the root: a DTD is refused before any entity of it
    // could be expanded.
    while (xml.readNext() != QXmlStreamReader::StartElement) {
        if (xml.atEnd() || xml.tokenType() == QXmlStreamReader::DTD) return 0;
    }
    if (xml.name() != QLatin1String("CONFIG")) return 0;
    std::optional<int> version;
    if (enterChild(xml, u"TApplication") && enterChild(xml, u"frmPrincipal")) {
        bool ok = false;
        const int value = xml.attributes().value(QLatin1String("versao")).trimmed().toInt(&ok);
        if (ok) version = value;
    }
    while (!xml.atEnd())
        xml.readNext();
    return xml.hasError() ? 0 : version.value_or(0);
}

} // namespace

int readManifestVersion(const QByteArray& xml)
{
    if (xml.size() > maxManifestSize) return 0;
    QXmlStreamReader reader(xml);
    return versionOf(reader);
}

int readManifestVersion(const QString& fileName)
{
    QFile file(fileName);
    if (file.size() > maxManifestSize || !file.open(QIODevice::ReadOnly)) return 0;
    // Read one byte past the limit: the file may have grown since its size was taken.
    return readManifestVersion(file.read(maxManifestSize + 1));
}

int updateTargetVersion(int installed, int available)
{
    // In 64 bits so that the largest installed version cannot overflow.
    return qint64(installed) + 1 < available ? installed + 1 : available;
}
