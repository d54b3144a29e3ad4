#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

/*!
 * The glyph table of the icon font: which character of the font shows the
 * icon of a given name ("icon-ok", "icon-cog" …).
 *
 * The table comes from "<fonts directory>/<font name>/config.json", a
 * configuration in the icon-font generator's form: a name prefix
 * ("css_prefix_text") and a list of glyphs, each with its name ("css") and
 * its character code ("code"). The matching font file is
 * "<fonts directory>/<font name>.ttf"; once it registers, its family is
 * \c family.
 *
 * QML reaches the one table of the program as the context property
 * \c glyphFont and draws an icon as the text \c{glyphFont.code(name)} in
 * the font family \c{glyphFont.family}.
 *
 * Lives and is read on the main thread.
 */
class Glyph : public QObject
{
    Q_OBJECT
    //! The loaded configuration's name; setting it loads that configuration, or keeps the old one.
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY fontNameChanged)
    //! The icon font's family; empty until its font file registers.
    Q_PROPERTY(QString family READ family NOTIFY familyChanged)

public:
    /*!
     * A table over \a fontsDirectory, trimmed, with one trailing "/"
     * removed; the table starts empty, with no font name.
     */
    explicit Glyph(const QString &fontsDirectory, QObject *parent = nullptr);
    ~Glyph() override;

    /*!
     * The program's one table, made for \a fontsDirectory at the first call
     * and kept to the end of the program (later calls reuse it whatever
     * their directory), with the configuration "fontello" loaded. Null when
     * that configuration could not be loaded.
     */
    static Glyph *registerClass(const QString &fontsDirectory);

    QString fontsDirectory() const { return m_fontsDirectory; }
    QString fontName() const { return m_fontName; }
    QString family() const { return m_family; }
    //! The glyph names and their codes, entry by entry.
    QStringList names() const { return m_names; }
    QVector<qint32> codes() const { return m_codes; }

    /*!
     * Loads the configuration \a name and makes it the font name (emitting
     * fontNameChanged()). False, with nothing changed, when \a name is the
     * current name or its configuration cannot be loaded.
     */
    bool setFontName(const QString &name);

    /*!
     * Replaces the table with the configuration \a name and then loads its
     * font file. False when the file is not a JSON object, has no glyphs,
     * or none of them is usable; in the first two cases the table stays as
     * it was, in the last it is left empty.
     */
    bool loadFontConfig(const QString &name);

    /*!
     * Registers the font file \a name with the application's fonts, takes
     * its family and makes that family the application font. A file that
     * is missing or no font changes nothing.
     */
    void loadFont(const QString &name);

    /*!
     * Adds the glyph of one configuration entry: \a prefix followed by its
     * "css" text, at its "code" (a fractional code is rounded to the
     * nearest, halves away from zero). An entry without a name, with a
     * negative code, a code beyond 32 bits, or a code that is no number
     * adds nothing and gives false.
     */
    bool addGlyphFromMap(const QString &prefix, const QVariantMap &map);

    //! The one-character text that shows the glyph \a name (two UTF-16 units beyond the basic plane); empty for an unknown name.
    Q_INVOKABLE QString code(const QString &name) const;
    //! The name of the glyph at \a code, hexadecimal with or without "0x"; empty when none or not hexadecimal.
    Q_INVOKABLE QString name(const QString &code) const;

Q_SIGNALS:
    void fontNameChanged(const QString &fontName);
    void familyChanged(const QString &family);

private:
    QString m_fontsDirectory;
    QString m_fontName;
    QString m_family;
    QVector<qint32> m_codes;
    QStringList m_names;
};

/*!
 * Registers every text font file below \a fontsDirectory with the
 * application's fonts: the TrueType, OpenType, Type 1 and WOFF files whose
 * path does not hold "fontello" (the icon font's). Returns the first family
 * of the last file that registered, empty when none did.
 */
QString registerTextFonts(const QString &fontsDirectory);

/*!
 * The start-up's fonts step over \a fontsDirectory (the program passes
 * ":/fonts/"): loads the program's glyph table and publishes it to QML as
 * \c glyphFont, registers every text font file found below the directory
 * (every file whose path holds "fontello" is left to the glyph table) and
 * makes the family of the last one that registered the application font.
 * False, after the critical line "ERROR: Failure to load glyph font", when
 * the glyph table could not be loaded.
 */
bool loadApplicationsFonts(const QString &fontsDirectory);
