#pragma once

// Comma-separated text as spreadsheets read it: UTF-8, one record a line,
// each line ended by CR LF, a field quoted when it holds a comma, a double
// quote, a CR or an LF, with its double quotes doubled.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tallomo {

// One field, quoted when it must be.
QString csvField(const QString& text);
// One record: the fields joined by commas, ended by CR LF.
QString csvRecord(const QStringList& fields);
// Every record in order, as UTF-8 bytes.
QByteArray csvDocument(const QList<QStringList>& records);

} // namespace tallomo
