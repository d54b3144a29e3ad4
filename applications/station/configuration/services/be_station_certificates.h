#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DCertificateManager;

/*!
 * The back-end of the "own certificates" of the API server's page: what the
 * station's TLS material is, and what a station gives its clients.
 *
 * Every station makes its own material at its first start (a CA of its
 * own, its certificate signed by it and a client package: the certificate
 * manager's custom mode, DCertificateManager::makeOwnMaterial()); no key
 * is shared by two stations. exportClientPackage() writes into the export
 * folder what a client needs:
 *
 * | file | what it is |
 * |---|---|
 * | "station-ca.crt" | the station's CA, PEM: what a client trusts |
 * | "client.p12" | the station's client package: a certificate signed by that CA with its key, under the password given |
 * | "client.crt" | that client certificate, PEM |
 *
 * makeOwnMaterial() makes the material anew (a new CA) and exports the new
 * client package: the services on the station's material present the new
 * certificate at once, and clients of the former CA are refused from then
 * on. An editor-only installation makes no CA: importClientPackage()
 * installs the package and CA a station exported as its material.
 *
 * Lives on the GUI thread; registered in App 1.0 as BeStationCertificates.
 */
class BeStationCertificates : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ownMaterial READ hasOwnMaterial NOTIFY ownMaterialChanged)
    Q_PROPERTY(bool hasMaterial READ hasMaterial NOTIFY ownMaterialChanged)
    Q_PROPERTY(QString materialError READ materialError NOTIFY ownMaterialChanged)
    Q_PROPERTY(QString exportFolder READ exportFolder WRITE setExportFolder NOTIFY exportFolderChanged)

public:
    //! The outcomes of makeOwnMaterial(), exportClientPackage() and importClientPackage().
    enum Outcome {
        CeMade = 0,
        CeFolderUnwritable = 1, //!< the export folder cannot be made or written
        CePasswordTooShort = 2, //!< the client package's password has fewer than c_minimumPasswordLength characters
        CeNotMade = 3, //!< the material could not be made
        CeNotInstalled = 4, //!< the certificate manager refused it
        CeExported = 5, //!< the client package was written, the material kept
        CeImported = 6, //!< a station's client package is this editor's material
    };
    Q_ENUM(Outcome)

    static constexpr int c_minimumPasswordLength = 8;

    explicit BeStationCertificates(QObject *parent = nullptr);

    //! Registers the type in App 1.0, once.
    static void registerClass();

    //! Whether the certificate manager runs on material the station made itself.
    bool hasOwnMaterial() const;
    bool hasMaterial() const;
    QString materialError() const;
    //! Where the client's files are written; "certificates-export" of the station's data folder unless set.
    QString exportFolder() const { return m_exportFolder; }
    void setExportFolder(const QString &folder);

    /*!
     * Makes and installs new material of the station's own, then writes the
     * client's files into exportFolder(), the client package under
     * \a clientPassword. Nothing is made unless the password and the folder
     * will do; the outcome is returned and emitted.
     */
    Q_INVOKABLE int makeOwnMaterial(const QString &clientPassword);
    //! Writes the client's files of the material in use into exportFolder(); nothing is made.
    Q_INVOKABLE int exportClientPackage(const QString &clientPassword);
    /*!
     * On an editor-only installation: installs the client package
     * \a packagePath (password \a password) and the station's CA
     * \a caPath that a station exported, as this editor's material.
     */
    Q_INVOKABLE int importClientPackage(const QString &packagePath, const QString &password, const QString &caPath);

signals:
    void ownMaterialChanged();
    void exportFolderChanged();
    void finished(int outcome);

private:
    int finish(int outcome);
    //! Whether \a password and the export folder will do; the refusal's outcome otherwise (-1: they will).
    int checkExport(const QString &password) const;

    QPointer<DCertificateManager> m_certificateManager;
    QString m_exportFolder;
};
