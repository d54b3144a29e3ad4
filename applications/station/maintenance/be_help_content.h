#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>

/*!
 * The help text of a configuration or maintenance page (QML type
 * "BeHelpContent" of the module "App" 1.0), which the help tile of the page
 * shows.
 *
 * The texts are installation data, not part of the program: one folder per
 * user-interface language below the program's folder (or below the
 * installed data folder, station_installation.h), one rich-text (HTML)
 * file per page, chosen by the page's name and, for pages whose help
 * depends on what is being edited, by a context word:
 *
 * \code
 * <appDirPath>/helpFiles/<language code>/<page>_<context>.help   // tried first, when a context is set
 * <appDirPath>/helpFiles/<language code>/<page>.help
 * \endcode
 *
 * A file is UTF-8 text read up to its first NUL byte. Setting \c source
 * reads the file of that page in the current language; setting the same
 * page again reads nothing. Changing \c context reads the help of the
 * current page again for the new word. A language change is seen at the
 * next change of \c source or \c context, not by a help already shown.
 *
 * A missing file is not an error for the user: the critical line "ERROR:
 * Failure to open help file for" and the page name is logged, and \c source
 * and \c content keep their values, so that a page without help shows no
 * help tile. After a context change for which no file exists, \c source
 * reads empty while \c content keeps the text last read; setting the page
 * again then looks for its files anew.
 *
 * QML sets a component's properties in no defined order: while QML builds
 * the object, \c source and \c context are only kept, and the help is read
 * once the object is complete, so that a page declaring both finds the
 * file of its context whichever comes first.
 *
 * Created by QML, on the user-interface thread.
 */
class BeHelpContent : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    //! The page whose help was last read; empty at start.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    //! The context word that picks a page's file of that word; empty at start.
    Q_PROPERTY(QString context READ context WRITE setContext NOTIFY contextChanged)
    //! The text of the last help file read.
    Q_PROPERTY(QString content READ content NOTIFY sourceChanged)
    //! Whether no help text is held.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY sourceChanged)

public:
    //! The folder of the help files in the program's folder.
    static const QString c_path;
    //! The help files' extension.
    static const QString c_extension;

    explicit BeHelpContent(QObject *parent = nullptr);
    ~BeHelpContent() override;

    //! Registers the type "BeHelpContent" in the QML module "App" 1.0, once per process.
    static void registerClass();

    /*!
     * The folder of the help files of the current user-interface language:
     * "appDirPath", "/helpFiles/" and the language code.
     */
    static QString helpDirectoryPath();

    QString source() const { return m_source; }
    QString context() const { return m_context; }
    QString content() const { return m_content; }
    bool isEmpty() const { return m_content.isEmpty(); }

    //! Reads the help of \a page, unless it is the page already shown.
    void setSource(const QString &page);
    //! Stores \a word and reads the help of the current page again for it.
    void setContext(const QString &word);

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    //! A help file was read: \c source, \c content and \c isEmpty may have changed.
    void sourceChanged();
    void contextChanged();

private:
    //! Reads \a filePath into \c content as the help of \a page; false when it does not open.
    bool readHelpFile(const QString &filePath, const QString &page);

    QString m_source;
    QString m_context;
    QString m_content;
    //! While QML builds the object: the page to read once it is complete.
    QString m_pendingSource;
    bool m_building = false;
};
