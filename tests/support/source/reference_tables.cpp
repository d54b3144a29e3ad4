/*
 * Reads the table rows below one "## " heading of a Markdown page in the source tree, as lists of
 * trimmed cells. Rows of several tables in the section are joined, without their headers.
 */
#include <test_support/reference_tables.h>

#include <test_support/tree_paths.h>

#include <QFile>

namespace StationTest {

QList<QStringList> referenceTableRows(const QString &relativePath, const QString &heading)
{
    QFile page(sourcePath(relativePath));
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<QStringList> rows;
    bool inSection = false;
    bool headerSeen = false;
    for (const QString &line : QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## "))) {
            // Deeper headings such as "### " don't match the prefix, so they don't end the
            // section.
            inSection = line.mid(3).trimmed() == heading;
            headerSeen = false;
            continue;
        }
        if (!line.startsWith(QLatin1Char('|'))) {
            headerSeen = false; // a new table has a header of its own
            continue;
        }
        if (!inSection)
            continue;
        // Cuts off the outer bars: "| a | b |" becomes " a | b " and gives the cells "a" and "b".
        QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
        for (QString &cell : cells)
            cell = cell.trimmed();
        if (!headerSeen || cells.value(0).startsWith(QLatin1String("---"))) {
            headerSeen = true;
            continue;
        }
        rows.append(cells);
    }
    return rows;
}

QString unquotedCell(const QString &cell)
{
    // The size check keeps a lone backquote, which would count as both ends.
    return cell.size() > 1 && cell.startsWith(QLatin1Char('`')) && cell.endsWith(QLatin1Char('`'))
        ? cell.mid(1, cell.size() - 2)
        : cell;
}

} // namespace StationTest
