/*
 * Turns a page name and a context word into a help file path, reads that file and tells QML about
 * it. The setters and componentComplete() lead to setSource(), which builds the candidate paths,
 * and readHelpFile() alone replaces the text. A page whose file did not open is not kept in
 * m_source, so setting it once more looks for its file again.
 */
#include <station/maintenance/be_help_content.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/configuration/station_installation.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>
#include <utilities/ui/languages_management.h>

#include <QFile>
#include <QQmlEngine>

const QString BeHelpContent::c_path = QStringLiteral("helpFiles");
const QString BeHelpContent::c_extension = QStringLiteral("help");

BeHelpContent::BeHelpContent(QObject *parent)
    : QObject(parent)
{
}

BeHelpContent::~BeHelpContent() = default;

void BeHelpContent::registerClass()
{
    static const bool registered = [] {
        qmlRegisterType<BeHelpContent>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeHelpContent");
        return true;
    }();
    Q_UNUSED(registered)
}

QString BeHelpContent::helpDirectoryPath()
{
    // Beside the program in the build tree, in the data folder once installed.
    return StationInstallation::dataFilePath(c_path, PreConfiguration::getData(QStringLiteral("appDirPath")).toString())
        + QLatin1Char('/') + LanguagesManagement::getCurrentLanguageCode();
}

void BeHelpContent::classBegin()
{
    m_building = true;
}

void BeHelpContent::componentComplete()
{
    // The flag has to drop before setSource() is called, which would otherwise just store the page
    // as pending again.
    m_building = false;
    const QString page = m_pendingSource;
    m_pendingSource.clear();
    if (!page.isEmpty())
        setSource(page);
}

void BeHelpContent::setSource(const QString &page)
{
    if (m_building) {
        m_pendingSource = page;
        return;
    }
    if (page == m_source)
        return;

    // With page "network" and context "wifi", "network_wifi.help" is tried first and
    // "network.help" second, both in the language folder; without a context only the second is
    // tried.
    const QString directory = helpDirectoryPath();
    const QString suffix = QLatin1Char('.') + c_extension;
    if (!m_context.isEmpty()
        && readHelpFile(directory + QLatin1Char('/') + page + QLatin1Char('_') + m_context + suffix, page))
        return;
    if (readHelpFile(directory + QLatin1Char('/') + page + suffix, page))
        return;

    D_LOG(critical).noquote() << "ERROR: Failure to open help file for" << page;
}

void BeHelpContent::setContext(const QString &word)
{
    if (word == m_context)
        return;
    m_context = word;
    Q_EMIT contextChanged();

    if (m_building || m_source.isEmpty())
        return;
    // Forgetting the page makes setSource() read its help again, now for
    // the new word.
    const QString page = m_source;
    m_source.clear();
    setSource(page);
}

bool BeHelpContent::readHelpFile(const QString &filePath, const QString &page)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QByteArray bytes = file.readAll();
    // The text ends at the first NUL byte: what follows it is not text.
    const int end = bytes.indexOf('\0');
    // indexOf() gives -1 without a NUL byte, and the text stays whole. A NUL at index 0 leaves an
    // empty text, which still counts as read.
    if (end >= 0)
        bytes.truncate(end);

    m_content = QString::fromUtf8(bytes);
    m_source = page;
    Q_EMIT sourceChanged();
    return true;
}
