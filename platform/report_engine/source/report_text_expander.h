#pragma once

#include "report_template.h"
#include <report_engine/report_table.h>

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

//! Where a text is printed: the detail row being printed, if any, and the page.
struct ReportContext
{
    QString source;
    int row = -1;
    int page = 0;
    int pageCount = 0;
};

/*!
 * Replaces the placeholders of a template text ($D{…}, $V{…}, $P{…}) by
 * their values. Values are inserted as they are and never scanned again,
 * so a recorded text that happens to look like a placeholder is printed,
 * not resolved.
 */
class ReportTextExpander
{
public:
    //! Told of every placeholder that names nothing known; it renders empty.
    using UnknownHandler = std::function<void(const QString &placeholder)>;

    /*!
     * \a valueTexts names, for a placeholder as written ("$V{sequence_status}"),
     * what some of its values print as ("DONE" as "Terminé"); every other
     * value is inserted as it is.
     */
    ReportTextExpander(const QHash<QString, ReportTable> &tables, const QVariantHash &variables,
                       const UnknownHandler &unknown, const ReportValueTexts &valueTexts = {});

    QString expand(const QString &text, const ReportContext &context) const;

    /*!
     * A recorded JSON value made readable: an object as "key: value" pairs
     * separated by ", ", an array as its elements separated by "; ", numbers
     * with six significant digits. A text that is no JSON object or array
     * is given back as it is. With \a keys, an object shows only those of
     * its keys, in that order, that hold something other than an empty text.
     * A key may name its label and a divisor, "convertedTorque=Torque/100":
     * the value 450 then shows as "Torque: 4.50", with as many decimals as
     * the divisor has zeros. The key "*" shows every key of an object that
     * holds none of the others.
     *
     * Numbers and labels are written as \a language writes them: its
     * decimal mark, no group separator, and in French a no-break space
     * before the colon ("Couple : 4,50").
     */
    static QString formatJsonValues(const QString &text, const QStringList &keys = {},
                                    const QLocale &language = QLocale::c());

    /*!
     * The key \a spec of formatJsonValues() with its label passed through
     * \a translate: "convertedTorque=Torque/100" may become
     * "convertedTorque=Couple/100". A key without a label of its own is
     * given back as it is.
     */
    static QString relabelJsonKey(const QString &spec, const std::function<QString(const QString &)> &translate);

private:
    bool resolve(QChar kind, const QString &body, const ReportContext &context, QString &value) const;
    bool resolveData(const QString &body, const ReportContext &context, QString &value) const;

    QHash<QString, ReportTable> m_tables;
    QVariantHash m_variables;
    UnknownHandler m_unknown;
    ReportValueTexts m_valueTexts;
};
