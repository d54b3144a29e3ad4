#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace ReportReading {

//! The text of every page of the PDF file at \a path, as poppler reads it; empty for no PDF.
QStringList pageTexts(const QString &path);

//! Page \a pageNumber (from 1) of the PDF at \a path rendered by pdftoppm at \a dotsPerInch; null on failure.
QImage renderPage(const QString &path, int pageNumber, int dotsPerInch);

} // namespace ReportReading
