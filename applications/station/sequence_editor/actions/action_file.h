#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QIODevice;

namespace ActionEditor {

/*!
 * The action file of the tightening action editor: UTF-8 text, one record
 * per line, fields separated by ";". The first record names the columns
 * (the keys of the actions' data, "label" first); every following record
 * is one action, its fields in the columns' order.
 *
 * A field holding the separator, a double quote, a carriage return or a
 * line feed is written between double quotes, its quotes doubled, so that
 * it reads back whole; every other field is written as it is. On reading,
 * a double quote switches quoting on and off, a doubled quote inside
 * quotes stands for one quote, and the separator and line ends inside
 * quotes are ordinary text. Fields are trimmed.
 */
namespace ActionFile {

//! The separator between fields.
inline const QString c_separator = QStringLiteral(";");

//! The rows of an action file: the column names and one list of values per action.
struct Table
{
    QStringList columns;
    QList<QStringList> rows;
};

//! Splits one record into its trimmed fields; a record always gives at least one field.
QStringList parseCsvLine(const QString &line, const QString &separator = c_separator);

//! \a value as a field: quoted, quotes doubled, when it holds the separator, a quote or a line end.
QString quoteField(const QString &value);

//! Writes \a fields as one record followed by a line feed; false when the device refused it.
bool writeLine(QIODevice &file, const QStringList &fields);

/*!
 * Splits \a content into its records at the line feeds outside quotes,
 * dropping empty records. \a content is UTF-8 up to its first zero byte; a
 * leading byte-order mark, as spreadsheet programs write, is skipped.
 */
QStringList splitRecords(const QByteArray &content);

/*!
 * Writes \a table to \a filePath in one go: the file is replaced only once
 * the whole new content is written, so a failure leaves the file that was
 * there before. False, with the reason in \a errorText, on failure.
 */
bool writeTable(const QString &filePath, const Table &table, QString *errorText);

/*!
 * The actions' data maps read from \a records (the header first): each
 * value is a text under its column's name; a column without name, and a
 * field beyond the header, is named by its position counted from 1.
 * Records empty once trimmed are skipped.
 */
QList<QVariantMap> actionMaps(const QStringList &records);

} // namespace ActionFile
} // namespace ActionEditor
