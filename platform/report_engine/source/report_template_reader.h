#pragma once

#include "report_template.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <optional>

/*!
 * Reads the XML form of a report template.
 *
 * The reader is strict: an unknown element or attribute, a value that does
 * not parse and a document type declaration (so no entity of any kind,
 * internal or external) all refuse the template, naming the line and
 * column, rather than render something the author did not mean.
 *
 * One reader reads one document, given whole.
 */
class ReportTemplateReader
{
public:
    explicit ReportTemplateReader(const QByteArray &data) : m_xml(data) {}

    std::optional<ReportTemplate> read();
    //! Why the last read() failed: "line L, column C: reason".
    QString errorString() const { return m_error; }

private:
    bool readRoot(ReportTemplate &report);
    bool readPage(ReportTemplate &report);
    bool readBand(std::optional<ReportBand> &band);
    bool readDetail(ReportTemplate &report);
    bool readTranslation(ReportTemplate &report);
    bool readMessage(const QString &language, QHash<QString, QString> &texts);
    bool readValue(const QString &language, ReportValueTexts &values);
    bool readItems(ReportBand &band, std::optional<ReportBand> *header = nullptr);
    bool readItem(ReportBand &band);

    //! Reads up to the end of an element that holds no other element.
    bool readEmptyElement();
    bool checkAttributes(std::initializer_list<const char *> allowed);
    bool readLength(const char *name, qreal &value, bool required, bool allowNegative = false);
    bool readFlag(const char *name, bool &value);
    bool readColor(const char *name, QColor &value);
    bool readAlignment(Qt::Alignment &alignment);
    bool error(const QString &reason);

    QXmlStreamReader m_xml;
    QString m_error;
};
