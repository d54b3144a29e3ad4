/*
 * Reads an icon font's JSON configuration into two parallel lists, names and character codes, and
 * looks icons up in either direction. At start-up loadApplicationsFonts() obtains the single
 * table, publishes it to QML and then registers the text fonts. Loading goes from setFontName()
 * through loadFontConfig(), which fills the lists entry by entry, to loadFont(), which registers
 * the font file. An index must mean the same glyph in both lists, since each lookup finds a
 * position in one and reads the other.
 */
#include <station/shell/glyph.h>

#include <station/common/json_file.h>

#include <utilities/ui/gui_engine.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The configuration that the program's icons come from.
const QString c_programFontName = QStringLiteral("fontello");

// The name under which QML finds the table.
const QString c_contextPropertyName = QStringLiteral("glyphFont");

const QStringList c_textFontPatterns = { QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.pfb"),
    QStringLiteral("*.pfa"), QStringLiteral("*.woff"), QStringLiteral("*.woff2") };

// The character code of a configuration entry, -1 when it has none.
qint32 codeOf(const QVariant &value)
{
    // The stored type decides, not whether the variant could be converted: a text such as "59392"
    // ends in the default branch and gives -1.
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double rounded = std::round(value.toDouble());
        // NaN compares false with both bounds, so it needs the finite test to be kept from the
        // integer cast.
        if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint32>::min()
            || rounded > std::numeric_limits<qint32>::max())
            return -1;
        return static_cast<qint32>(rounded);
    }
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Cut to 32 bits, a larger number would name another character.
        return value.toULongLong() > quint64(std::numeric_limits<qint32>::max()) ? -1 : value.toInt();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qlonglong code = value.toLongLong();
        // Compared while still 64 bits wide; 4294967297 cut to 32 bits would become 1.
        return code < std::numeric_limits<qint32>::min() || code > std::numeric_limits<qint32>::max()
            ? -1
            : static_cast<qint32>(code);
    }
    default:
        return -1;
    }
}

// The text of one character: a code beyond the basic plane takes two
// UTF-16 units, and a code beyond Unicode shows nothing.
QString characterOf(qint32 code)
{
    // Codes from the table are never negative, as addGlyphFromMap() refuses those, so this cast
    // loses nothing.
    if (code <= 0xFFFF)
        return QString(QChar(static_cast<ushort>(code)));
    if (code <= 0x10FFFF) {
        const char32_t character = static_cast<char32_t>(code);
        return QString::fromUcs4(&character, 1);
    }
    return QString();
}

// A failure here is only logged: loadApplicationsFonts() goes on to the text fonts and still
// returns true.
void publishToQml(Glyph *glyph)
{
    GuiEngine *guiEngine = GuiEngine::s_instance;
    if (!guiEngine) {
        D_STATIC_LOG(critical) << "Failure to get instance of GuiEngine";
        return;
    }
    if (!guiEngine->isValid()) {
        D_STATIC_LOG(critical) << "GuiEngine instance is not valid";
        return;
    }
    guiEngine->setContextProperty(c_contextPropertyName, glyph);
}

// The text font files below the directory; the icon font and its
// configuration belong to the glyph table.
QStringList textFontFiles(const QString &fontsDirectory)
{
    QStringList files;
    // No sorting is asked for, so with several text fonts the iterator's order decides which one
    // registers last and becomes the application font.
    QDirIterator iterator(fontsDirectory, c_textFontPatterns, QDir::Files, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        if (!path.contains(QLatin1String("fontello")))
            files.append(path);
    }
    return files;
}

} // namespace

Glyph::Glyph(const QString &fontsDirectory, QObject *parent)
    : QObject(parent)
    , m_fontsDirectory(fontsDirectory.trimmed())
{
    // The paths built later add their own slash: ":/fonts/" is kept as ":/fonts" and gives
    // ":/fonts/fontello/config.json". Trimming comes first, as a trailing blank would hide the
    // slash.
    if (m_fontsDirectory.endsWith(QLatin1Char('/')))
        m_fontsDirectory.chop(1);
}

Glyph::~Glyph() = default;

Glyph *Glyph::registerClass(const QString &fontsDirectory)
{
    // Has no parent and is never deleted, so the pointer given to QML stays valid. After a failed
    // load the font name is still unset, and the next call tries again on the same object.
    static Glyph *const instance = new Glyph(fontsDirectory);
    // A second call finds the program's configuration in place already.
    if (instance->fontName() == c_programFontName || instance->setFontName(c_programFontName))
        return instance;
    return nullptr;
}

bool Glyph::setFontName(const QString &name)
{
    if (name == m_fontName || !loadFontConfig(name))
        return false;
    // Stored only after the load succeeded, so a slot on fontNameChanged() already reads the new
    // table. familyChanged() comes earlier, from within the load, while fontName() still gives the
    // old name.
    m_fontName = name;
    emit fontNameChanged(m_fontName);
    return true;
}

bool Glyph::loadFontConfig(const QString &name)
{
    JsonFile file(m_fontsDirectory + QLatin1Char('/') + name + QStringLiteral("/config.json"));
    const QVariant document = file.read();
    if (static_cast<QMetaType::Type>(document.userType()) != QMetaType::QVariantMap)
        return false;
    const QVariantMap configuration = document.toMap();

    const QVariant prefixValue = configuration.value(QStringLiteral("css_prefix_text"));
    const QString prefix
        = static_cast<QMetaType::Type>(prefixValue.userType()) == QMetaType::QString ? prefixValue.toString() : QString();
    const QVariant glyphsValue = configuration.value(QStringLiteral("glyphs"));
    const QVariantList glyphs = static_cast<QMetaType::Type>(glyphsValue.userType()) == QMetaType::QVariantList
        ? glyphsValue.toList()
        : QVariantList();
    // Tested before the lists are cleared, so a configuration without glyphs does not cost the
    // current table.
    if (glyphs.isEmpty())
        return false;

    m_codes.clear();
    m_names.clear();
    m_codes.reserve(glyphs.size());
    m_names.reserve(glyphs.size());
    bool added = false;
    for (const QVariant &entry : glyphs) {
        if (static_cast<QMetaType::Type>(entry.userType()) == QMetaType::QVariantMap)
            added = addGlyphFromMap(prefix, entry.toMap()) || added;
    }
    if (!added)
        return false;

    // The result does not depend on the font file: with a usable configuration the table is loaded
    // even when the ".ttf" does not register.
    loadFont(name);
    return true;
}

void Glyph::loadFont(const QString &name)
{
    const int id = QFontDatabase::addApplicationFont(m_fontsDirectory + QLatin1Char('/') + name + QStringLiteral(".ttf"));
    // A file that cannot be registered has the id -1, for which Qt returns no families.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return;
    if (families.first() != m_family) {
        m_family = families.first();
        emit familyChanged(m_family);
    }
    QGuiApplication::setFont(QFont(m_family));
}

bool Glyph::addGlyphFromMap(const QString &prefix, const QVariantMap &map)
{
    const qint32 code = codeOf(map.value(QStringLiteral("code")));
    const QVariant cssValue = map.value(QStringLiteral("css"));
    const QString css
        = static_cast<QMetaType::Type>(cssValue.userType()) == QMetaType::QString ? cssValue.toString() : QString();
    // A missing "code" is an invalid variant, which codeOf() turns into -1. Zero passes as a code.
    if (code < 0 || css.isEmpty())
        return false;
    // Both lists grow together, and only after the checks, so a refused entry cannot shift the
    // indexes. The prefix "icon-" and the css text "ok" give the name "icon-ok".
    m_codes.append(code);
    m_names.append(prefix + css);
    return true;
}

QString Glyph::code(const QString &name) const
{
    // When a name occurs twice, the first entry wins.
    const int index = m_names.indexOf(name);
    return index < 0 ? QString() : characterOf(m_codes.at(index));
}

QString Glyph::name(const QString &code) const
{
    QString digits = code;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // Digits only: the number parser alone would also take blanks, a sign
    // or a second "0x".
    const bool hexadecimal = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
    bool ok = false;
    const qlonglong value = hexadecimal ? digits.toLongLong(&ok, 16) : 0;
    // Digits too long for 64 bits clear ok. The upper bound protects the cast below: "10000E800"
    // cut to 32 bits would find the glyph at E800.
    if (!ok || value > std::numeric_limits<qint32>::max())
        return QString();
    // "0xE800" arrives here as 59392, the form in which the configuration's codes are stored.
    const int index = m_codes.indexOf(static_cast<qint32>(value));
    return index < 0 ? QString() : m_names.at(index);
}

bool loadApplicationsFonts(const QString &fontsDirectory)
{
    Glyph *glyph = Glyph::registerClass(fontsDirectory);
    if (!glyph) {
        D_PLAIN_LOG(critical) << "ERROR: Failure to load glyph font";
        return false;
    }
    publishToQml(glyph);

    // Has to follow the glyph table: loading the icon font makes its family the application font,
    // and this call puts the text font in its place.
    QGuiApplication::setFont(QFont(registerTextFonts(fontsDirectory)));
    return true;
}

QString registerTextFonts(const QString &fontsDirectory)
{
    QString family;
    for (const QString &path : textFontFiles(fontsDirectory)) {
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
        // A file that does not register leaves the family of an earlier one in place.
        if (!families.isEmpty())
            family = families.first();
    }
    return family;
}
