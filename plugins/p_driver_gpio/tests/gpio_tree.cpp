/*
 * Builds a throwaway folder laid out like the GPIO tree and lets tests fill, damage and inspect
 * it. The constructor makes the base folder and then points the start-up setting at it; the
 * destructor points the setting at the system's tree. The pin helpers build their file paths
 * through pinFile(), so they agree on the layout. A pin must be made with addPin() before its
 * files can be replaced or damaged, and reset() brings the tree back to its first state between
 * tests.
 */
#include "gpio_tree.h"

#include <utilities/io/d_utilities_files.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace GpioTest {

namespace {

const QString c_basePathKey = QStringLiteral("internalGpioBasePath");
const QString c_baseFolder = QStringLiteral("class/gpio");

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The setting is written last and not at all when the folder cannot be made; isValid() then fails
// because the setting does not match basePath().
GpioTree::GpioTree()
{
    if (m_root.isValid() && QDir(m_root.path()).mkpath(c_baseFolder)) {
        writeFile(basePath() + QStringLiteral("/export"), QByteArray());
        PreConfiguration::updateData(c_basePathKey, basePath());
    }
}

GpioTree::~GpioTree()
{
    // No instance is left to follow the setting: the real tree comes back as the default.
    PreConfiguration::updateData(c_basePathKey, QStringLiteral("/sys/class/gpio"));
}

bool GpioTree::isValid() const
{
    return m_root.isValid() && PreConfiguration::getData(c_basePathKey).toString() == basePath();
}

QString GpioTree::basePath() const
{
    return m_root.filePath(c_baseFolder);
}

QString GpioTree::outsidePath()
{
    const QString folder = m_root.filePath(QStringLiteral("class/outside"));
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("/direction"), "outside");
        writeFile(folder + QStringLiteral("/value"), "outside");
    }
    return folder;
}

bool GpioTree::addPin(int pin, const QByteArray &value)
{
    const QString folder = QStringLiteral("gpio%1").arg(pin);
    return QDir(basePath()).mkpath(folder) && writeFile(pinFile(pin, QStringLiteral("direction")), "unset")
        && writeFile(pinFile(pin, QStringLiteral("value")), value)
        && writeFile(pinFile(pin, QStringLiteral("edge")), "both");
}

QString GpioTree::pinFile(int pin, const QString &file) const
{
    return basePath() + QStringLiteral("/gpio%1/%2").arg(pin).arg(file);
}

QByteArray GpioTree::contentOf(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray content = source.readAll();
    // An empty file still reads as a (non-null) empty text.
    if (content.isNull())
        content = QByteArray("");
    return content;
}

QByteArray GpioTree::read(int pin, const QString &file) const
{
    return contentOf(pinFile(pin, file));
}

bool GpioTree::write(int pin, const QString &file, const QByteArray &content)
{
    // Replaced whole, as the system's files change: a poll never reads one half-written.
    QSaveFile target(pinFile(pin, file));
    return target.open(QIODevice::WriteOnly) && target.write(content) == content.size() && commitSaveFile(target);
}

// The file must exist, as a failed removal stops the call, and it must go first because no folder
// can be made under a name still taken.
bool GpioTree::makeUnopenable(int pin, const QString &file)
{
    const QString path = pinFile(pin, file);
    return QFile::remove(path) && QDir().mkpath(path);
}

// The link can still be opened; it is the writing that fails. Pin 0 is given up as a pin number
// here: it selects the export file in the base folder.
bool GpioTree::makeRefusing(int pin, const QString &file)
{
    const QString path = pin == 0 ? basePath() + QLatin1Char('/') + file : pinFile(pin, file);
    return QFile::remove(path) && QFile::link(QStringLiteral("/dev/full"), path);
}

QByteArray GpioTree::exported() const
{
    return contentOf(basePath() + QStringLiteral("/export"));
}

bool GpioTree::removePin(int pin)
{
    return QDir(basePath() + QStringLiteral("/gpio%1").arg(pin)).removeRecursively();
}

} // namespace GpioTest

namespace GpioTest {

// Each removal stands before "&& done", so one failure does not skip the rest. A link is tested
// for first and removed itself, otherwise the new export file would be written through it to its
// target. The folder from outsidePath() lies beside the base folder and stays.
bool GpioTree::reset()
{
    QDir root(basePath());
    bool done = true;
    const QStringList pins = root.entryList({ QStringLiteral("gpio*") }, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pin : pins)
        done = QDir(root.filePath(pin)).removeRecursively() && done;
    const QString exportPath = root.filePath(QStringLiteral("export"));
    const QFileInfo exportFile(exportPath);
    if (exportFile.isSymLink())
        done = QFile::remove(exportPath) && done;
    else if (exportFile.isDir())
        done = QDir(exportPath).removeRecursively() && done;
    return writeFile(exportPath, QByteArray()) && done;
}

} // namespace GpioTest
