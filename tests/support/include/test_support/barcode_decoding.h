#pragma once

#include <utilities/processes/d_process_runner.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Header only: the tests that read symbols back link utilslib and Qt Gui,
// which the rest of the test support does without.

namespace StationTest {

/*!
 * The symbols zbarimg finds in the image file \a path, one "Type:text" line
 * each (for example "QR-Code:SN-1234"); empty when it finds none.
 */
inline QStringList decodeBarcodes(const QString &path)
{
    const DProcessResult result = DProcessRunner().run(
        QStringLiteral("zbarimg"), { QStringLiteral("-q"), QStringLiteral("--nodbus"), path }, 30000);
    return QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

//! decodeBarcodes() for an image in memory, saved as PNG in a folder of its own.
inline QStringList decodeBarcodes(const QImage &image)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("symbols.png"));
    if (!image.save(path))
        return {};
    return decodeBarcodes(path);
}

} // namespace StationTest
