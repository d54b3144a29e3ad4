#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace StationTest {

/*!
 * \file
 * The tables of a reference page (Markdown) of the source tree, as its
 * tests read them to hold the page and the code together.
 */

/*!
 * The rows of the tables in the section "## <heading>" of the page
 * \a relativePath (from the source root), each as its cells without their
 * surrounding blanks; each table's header row and rule are left out.
 * Empty when the page or the section is missing.
 */
QList<QStringList> referenceTableRows(const QString &relativePath, const QString &heading);

//! \a cell without the backticks around it, when it has them.
QString unquotedCell(const QString &cell);

} // namespace StationTest
