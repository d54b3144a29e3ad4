#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

// A fonts directory as the program's resources lay theirs out, in a
// temporary directory: glyph configurations "<name>/config.json" in the
// icon-font generator's form, font files copied from Debian's DejaVu fonts.
class FontFixture
{
public:
    static QString dejaVu(const QString &fileName)
    {
        return QStringLiteral("/usr/share/fonts/truetype/dejavu/") + fileName;
    }

    bool isValid() const { return m_directory.isValid() && QFileInfo::exists(dejaVu("DejaVuSans.ttf")); }
    QString path() const { return m_directory.path(); }

    //! Writes "<name>/config.json" with \a prefix and \a glyphs as they stand.
    bool writeConfiguration(const QString &name, const QJsonValue &prefix, const QJsonValue &glyphs)
    {
        QJsonObject configuration { { "name", "fontello_glyph" }, { "css_use_suffix", false }, { "hinting", true },
            { "units_per_em", 1000 }, { "ascent", 850 } };
        if (!prefix.isUndefined())
            configuration.insert("css_prefix_text", prefix);
        if (!glyphs.isUndefined())
            configuration.insert("glyphs", glyphs);
        return writeFile(name + "/config.json", QJsonDocument(configuration).toJson());
    }

    bool writeFile(const QString &relativePath, const QByteArray &content)
    {
        const QString target = m_directory.filePath(relativePath);
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(content);
        return file.commit();
    }

    //! Copies the DejaVu font \a fileName to \a relativePath.
    bool copyFont(const QString &fileName, const QString &relativePath)
    {
        const QString target = m_directory.filePath(relativePath);
        return QDir().mkpath(QFileInfo(target).path()) && QFile::copy(dejaVu(fileName), target);
    }

    static QJsonObject glyph(const QString &css, const QJsonValue &code)
    {
        return QJsonObject { { "uid", "2d6150442079cbda7df64522dc24f482" }, { "css", css }, { "code", code },
            { "src", "fontawesome" } };
    }

    //! A few glyphs of the program's own configuration.
    static QJsonArray someGlyphs()
    {
        return QJsonArray { glyph("ok", 0xE82C), glyph("cancel", 0xE834), glyph("trash", 0x27),
            glyph("search", 0xF50D) };
    }

private:
    QTemporaryDir m_directory;
};
