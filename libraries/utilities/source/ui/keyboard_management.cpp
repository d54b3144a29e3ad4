/*
 * Keeps the selectable keyboard layouts and one current layout code in the static m_instance, and
 * writes that code into the compositor's configuration file. Loading fills two collections: the
 * model, which also holds separator rows, and the list of codes that may become current. The
 * setters by code, by row and by display text all end in setCurrentKeyboardLayoutCode(), which
 * accepts loaded codes only, so none of them succeeds before the list is loaded. They change
 * memory alone; applyKeyboardLayout() carries the current code to the file.
 */
#include <utilities/ui/keyboard_management.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/list_item.h>

#include <QFile>
#include <QSaveFile>

namespace {

// Codes are written left-aligned in the first 16 characters of an entry.
constexpr int c_codeWidth = 16;
const QString c_displaySeparator = QStringLiteral(" - ");
// The equals sign belongs to the prefix, so a longer key that merely begins with the same word is
// not taken for this one.
const QString c_keymapKey = QStringLiteral("keymap_layout=");

} // namespace

KeyboardManagement KeyboardManagement::m_instance;

KeyboardManagement::KeyboardManagement()
    : m_layoutsModel(new OLM_ListItem)
    , m_currentCode(QStringLiteral("gb"))
{
}

KeyboardManagement::~KeyboardManagement()
{
    delete m_layoutsModel;
}

// Appends to the model and the code list without clearing them, so a second call would add the
// same rows again.
int KeyboardManagement::loadAvailableKeyboardLayouts()
{
    const QString fileName = QString::fromLatin1(LayoutListResource);
    QFile file(fileName);
    if (!file.exists()) {
        D_STATIC_LOG(critical) << "ERROR: Failure to get keyboard layout map file" << fileName;
        return -1;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        D_PLAIN_LOG(critical) << "ERROR: Failure to open the file" << fileName;
        return 0;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // The text ends at the first NUL byte; anything after it never reaches the entries.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);

    // Entries are cut at carriage returns only, so every entry but the
    // first begins with the line feed of its line end, inside the code
    // columns, where trimming removes it.
    const QStringList entries = QString::fromUtf8(bytes).split(QLatin1Char('\r'));
    for (const QString &entry : entries) {
        // In "gb", 14 spaces, "English", the first 16 characters trim to "gb" and the rest is the
        // name. From the second entry on, the line feed takes one of the 16 columns and leaves 15
        // for the code. A last entry holding only a line feed trims to nothing and is skipped.
        const QString code = entry.left(c_codeWidth).trimmed();
        if (code.isEmpty())
            continue;
        m_instance.m_layoutsModel->append(ListItem::create(entry.mid(c_codeWidth).trimmed(), code));
        // A separator gets a row in the model but no place among the codes, so choosing that row
        // is refused later.
        if (code != QLatin1String(SeparatorCode))
            m_instance.m_codes.append(code);
    }
    return 0;
}

OLM_ListItem *KeyboardManagement::getKeyboardLayoutsModel()
{
    return m_instance.m_layoutsModel;
}

bool KeyboardManagement::isValidModelIndex(int index)
{
    return index >= 0 && index < m_instance.m_layoutsModel->rowCount();
}

// False means that nothing changed: the code is unknown, or it is already current and force is not
// set. With force, a known code that is already current counts as a success.
bool KeyboardManagement::setCurrentKeyboardLayoutCode(const QString &code, bool force)
{
    if (!m_instance.m_codes.contains(code))
        return false;
    if (!force && code == m_instance.m_currentCode)
        return false;
    m_instance.m_currentCode = code;
    return true;
}

bool KeyboardManagement::setCurrentKeyboardLayoutIndex(int index)
{
    if (!isValidModelIndex(index))
        return false;
    const QSharedPointer<ListItem> &item = m_instance.m_layoutsModel->m_items.at(index);
    if (!item)
        return false;
    // Forced, so that picking the row of the current layout still returns true; a separator row
    // fails in the code check.
    return setCurrentKeyboardLayoutCode(item->reference().toString(), true);
}

// Looks the current code up in the model to find its name. The result is a null string when no row
// has that code, as is the case before the layouts are loaded.
QString KeyboardManagement::getCurrentKeyboardLayout()
{
    for (const QSharedPointer<ListItem> &item : qAsConst(m_instance.m_layoutsModel->m_items)) {
        if (item && item->reference().toString() == m_instance.m_currentCode)
            return displayText(m_instance.m_currentCode, item->baseName());
    }
    return QString();
}

bool KeyboardManagement::setCurrentKeyboardLayout(const QString &text)
{
    if (text == getCurrentKeyboardLayout())
        return false;
    // The cut is at the first separator, so a name may contain " - " itself: "gb - English - UK"
    // gives "gb". A text without a separator is tried as a bare code.
    const int separator = text.indexOf(c_displaySeparator);
    return setCurrentKeyboardLayoutCode(separator < 0 ? text : text.left(separator), false);
}

QStringList KeyboardManagement::getKeyboardLayouts()
{
    QStringList texts;
    for (const QSharedPointer<ListItem> &item : qAsConst(m_instance.m_layoutsModel->m_items)) {
        if (item)
            texts.append(displayText(item->reference().toString(), item->baseName()));
    }
    return texts;
}

QString KeyboardManagement::getCurrentKeyboardLayoutCode()
{
    return m_instance.m_currentCode;
}

// An empty code leaves the configuration file untouched.
void KeyboardManagement::updateKeyboardLayout()
{
    if (!m_currentCode.isEmpty())
        writeKeymapLayout(m_currentCode);
}

bool KeyboardManagement::writeKeymapLayout(const QString &code)
{
    const QString path = compositorConfigFilePath();

    QStringList lines;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            D_LOG(critical) << "ERROR: Failure to open the keyboard layout configuration file" << path
                            << current.errorString();
            return false;
        }
        // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty text; the last is dropped and the
        // carriage returns are cut below, so the file is written back as "a\nb\n". split() returns
        // at least one element, even for an empty file, so last() has something to read.
        lines = QString::fromUtf8(current.readAll()).split(QLatin1Char('\n'));
        current.close();
        // The line feed that ends the last line leaves nothing after it.
        if (lines.last().isEmpty())
            lines.removeLast();
        for (QString &line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
    }

    // Replaced whole, never rewritten in place: the compositor of the panel
    // must not lose its configuration to a failure or a power cut mid-write.
    QSaveFile file(path);
    // Lets the save go through where this file may be written but no temporary file can be created
    // beside it; the target is then written directly.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        D_LOG(critical) << "ERROR: Failure to open the keyboard layout configuration file" << path
                        << file.errorString();
        return false;
    }
    QByteArray contents;
    for (const QString &line : replaceKeymapLines(lines, code))
        contents.append(line.toUtf8()).append('\n');
    // After a short write the save is cancelled, so that commit() reports a failure instead of
    // putting a truncated file in place.
    if (file.write(contents) != contents.size())
        file.cancelWriting();
    if (!commitSaveFile(file)) {
        D_LOG(critical) << "ERROR: Failure to write the keyboard layout configuration file" << path
                        << file.errorString();
        return false;
    }
    return true;
}

void KeyboardManagement::applyKeyboardLayout()
{
    if (!m_instance.m_currentCode.isEmpty())
        m_instance.updateKeyboardLayout();
}

// An empty path, the state until setCompositorConfigFilePath() gives another, selects the default
// file.
QString KeyboardManagement::compositorConfigFilePath()
{
    return m_instance.m_compositorConfigFilePath.isEmpty() ? QString::fromLatin1(DefaultCompositorConfigFilePath)
                                                           : m_instance.m_compositorConfigFilePath;
}

void KeyboardManagement::setCompositorConfigFilePath(const QString &path)
{
    m_instance.m_compositorConfigFilePath = path;
}

QString KeyboardManagement::displayText(const QString &code, const QString &name)
{
    return code + c_displaySeparator + name;
}

// Works on a copy and keeps the number and order of the lines. With code "fr", "keymap_layout=gb"
// becomes "keymap_layout=fr"; a line with a space before the key does not match and passes through
// unchanged.
QStringList KeyboardManagement::replaceKeymapLines(const QStringList &lines, const QString &code)
{
    QStringList replaced = lines;
    for (QString &line : replaced) {
        if (line.startsWith(c_keymapKey))
            line = c_keymapKey + code;
    }
    return replaced;
}
