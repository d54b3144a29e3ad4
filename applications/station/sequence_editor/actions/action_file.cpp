#include <station/sequence_editor/actions/action_file.h>

#include <utilities/io/d_utilities_files.h>

#include <QIODevice>
#include <QSaveFile>

namespace ActionEditor {
namespace ActionFile {

namespace {

const QChar c_quote = QLatin1Char('"');
const QChar c_lineFeed = QLatin1Char('\n');

} // namespace

QStringList parseCsvLine(const QString &line, const QString &separator)
{
    QStringList fields;
    QString field;
    bool quoting = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar character = line.at(i);
        if (character == c_quote) {
            if (quoting && i + 1 < line.size() && line.at(i + 1) == c_quote) {
                field.append(c_quote);
                ++i;
            } else {
                quoting = !quoting;
            }
            continue;
        }
        if (quoting) {
            field.append(character);
            continue;
        }
        if (!separator.isEmpty() && line.midRef(i).startsWith(separator)) {
            fields.append(field.trimmed());
            field.clear();
            i += separator.size() - 1;
            continue;
        }
        field.append(character);
    }
    fields.append(field.trimmed());
    return fields;
}

QString quoteField(const QString &value)
{
    const bool needsQuotes = value.contains(c_separator) || value.contains(c_quote)
        || value.contains(QLatin1Char('\r')) || value.contains(c_lineFeed);
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(c_quote, QStringLiteral("\"\""));
    return c_quote + quoted + c_quote;
}

bool writeLine(QIODevice &file, const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted.append(quoteField(field));
    const QByteArray line = (quoted.join(c_separator) + c_lineFeed).toUtf8();
    return file.write(line) == line.size();
}

QStringList splitRecords(const QByteArray &content)
{
    QByteArray bytes = content;
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // A line feed inside quotes belongs to its field: a value written with
    // one reads back whole.
    QStringList records;
    QString record;
    bool quoting = false;
    for (const QChar character : qAsConst(text)) {
        if (character == c_quote)
            quoting = !quoting;
        if (character == c_lineFeed && !quoting) {
            if (!record.isEmpty())
                records.append(record);
            record.clear();
            continue;
        }
        record.append(character);
    }
    if (!record.isEmpty())
        records.append(record);
    return records;
}

bool writeTable(const QString &filePath, const Table &table, QString *errorText)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    bool written = writeLine(file, table.columns);
    for (const QStringList &row : table.rows)
        written = written && writeLine(file, row);
    if (!written) {
        if (errorText)
            *errorText = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!commitSaveFile(file)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

QList<QVariantMap> actionMaps(const QStringList &records)
{
    QList<QVariantMap> maps;
    if (records.isEmpty())
        return maps;
    QStringList columns = parseCsvLine(records.first());
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.at(column).trimmed().isEmpty())
            columns[column] = QString::number(column + 1);
    }
    for (int i = 1; i < records.size(); ++i) {
        const QString record = records.at(i).trimmed();
        if (record.isEmpty())
            continue;
        const QStringList fields = parseCsvLine(record);
        QVariantMap map;
        const int positions = qMax(fields.size(), columns.size());
        for (int position = 0; position < positions; ++position) {
            const QString key = position < columns.size() ? columns.at(position) : QString::number(position + 1);
            map.insert(key, position < fields.size() ? fields.at(position) : QString());
        }
        maps.append(map);
    }
    return maps;
}

} // namespace ActionFile
} // namespace ActionEditor
