#pragma once

#include <utilities/utilslib_global.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class OLM_ListItem;
class QAbstractListModel;
class QQmlApplicationEngine;
class QQmlEngine;
class QTranslator;

/*!
 * The languages the station offers, the current one, and the translations
 * installed for it.
 *
 * The offer comes from the file "languages.json" in the program's folder:
 *
 * \code
 * {
 *     "directory": "translations",
 *     "languages": ["fr_FR", "en_GB", "de"],
 *     "modules": [ { "name": "station", "files": { "fr_FR": "stationapp_fr_FR", "en_GB": "stationapp_en_GB" } } ]
 * }
 * \endcode
 *
 * "directory" is relative to the languages file; each module names one
 * translation file per language code, without its ".qm" suffix. A file is
 * used only when its name begins with the application's name and the ".qm"
 * file exists.
 *
 * Changing the language installs each module's file of the new language
 * and makes the QML engine given to the load re-translate its bindings.
 * The manager also writes the default configuration files at a station's
 * first start, with the current language and keyboard layout filled in.
 *
 * Everything works on the one process-wide instance m_instance, on the
 * user-interface thread; only getCurrentLanguageCode() may also be called
 * from other threads.
 */
class UTILSLIB_EXPORT LanguagesManagement : public QObject
{
    Q_OBJECT

public:
    //! The one instance, alive while the library is loaded.
    static LanguagesManagement m_instance;

    ~LanguagesManagement() override;

    /*!
     * Reads "languages.json" in \a directory and applies it with
     * initLanguages(). Returns 0, or -1 when the file is missing or cannot
     * be read. \a engine is re-translated at every later change.
     */
    static int loadAvailableLanguages(QQmlApplicationEngine *engine, const QString &directory);
    //! Applies a languages configuration already read: the offered languages, the modules and the model.
    static void initLanguages(const QVariantMap &configuration);
    //! Installs each module's translation file of the current language and re-translates the QML engine.
    static void updateTranslations();

    //! Makes \a code current and installs its translations; false when it is not offered or already current.
    static bool setCurrentLanguageCode(const QString &code);
    //! Makes the language of \a nativeName current ("en_GB" for an unknown name), without re-translating.
    static void setCurrentLanguage(const QString &nativeName);
    //! The native name of the current language.
    static QString getCurrentLanguage();
    //! The current language code, "en_GB" until a language is chosen; from any thread.
    static QString getCurrentLanguageCode();
    //! The language part of the current code ("fr" for "fr_FR"), or \a defaultCode when there is none.
    static QString getCurrentISO639LanguageCode(const QString &defaultCode);
    //! The offered languages: native name to code.
    static QMap<QString, QString> getAvailableLanguages();

    //! The offered languages for QML: the flag picture URL as baseName, the code as reference.
    static QAbstractListModel *getLanguagesModel();
    static bool isValidModelIndex(int index);
    //! Makes the language of model row \a index current; nothing for a row outside the model.
    static void applyLanguage(int index);

    /*!
     * Writes the system configuration from the program's default, with the
     * current language and keyboard layout filled in, applies the keyboard
     * layout, and copies the default element topology unless the elements
     * file exists. Returns whether both files are in place.
     */
    static bool createDefaultConfigurationFiles();

private:
    struct TranslationModule
    {
        QTranslator *translator = nullptr;
        //! Language code to the translation file's path without ".qm".
        QMap<QString, QString> files;
    };

    LanguagesManagement();

    void addModules(const QVariantList &modules, const QString &subDirectory);
    void appendLanguageItems(const QStringList &codes);
    void storeCurrentLanguageCode(const QString &code);

    OLM_ListItem *m_languagesModel;
    QString m_languagesDirectory;
    QMap<QString, QString> m_availableLanguages;
    QString m_currentLanguageCode;
    QMap<QString, TranslationModule> m_translationModules;
    QPointer<QQmlEngine> m_qmlEngine;
};
