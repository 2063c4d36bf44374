#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Form bodies as the maker's web service reads them: every byte is written as
// %XX (upper case) except letters, digits and ! $ ' ( ) * , - . which travel
// as they are. This is narrower than RFC 3986's unreserved set on purpose:
// an underscore or a tilde is escaped too.
QByteArray formEncode(QByteArrayView utf8);

struct FormField
{
    QString name;
    QString value;
};

// name=value pairs joined by "&" in the given order, both sides UTF-8 and
// encoded as above.
QByteArray formBody(const QList<FormField>& fields);
