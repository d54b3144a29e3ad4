#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DCertificateManager;

/*!
 * The back-end of the service page's "own certificates": makes this
 * station's own TLS material in one step and hands its CA to the editors
 * and plant clients that talk to it.
 *
 * The built-in certificates are the same in every copy of the program, so
 * any copy can use a service that runs on them. makeOwnMaterial() makes a
 * CA of the station's own and a certificate for the station, signed by it
 * (DStationCertificates), installs them as the certificate manager's
 * custom material (its custom mode), and writes into the export folder
 * what a client needs:
 *
 * | file | what it is |
 * |---|---|
 * | "station-ca.crt" | the station's CA, PEM: what a client trusts |
 * | "client.p12" | a client certificate signed by that CA with its key, under the password given |
 * | "client.crt" | that client certificate, PEM |
 *
 * The services that run on the station's material (those not customised)
 * present the new certificate and accept only clients the new CA signed
 * once the station has started again. The CA's key is not kept: new
 * clients get new material.
 *
 * Lives on the GUI thread; registered in App 1.0 as BeStationCertificates.
 */
class BeStationCertificates : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ownMaterial READ hasOwnMaterial NOTIFY ownMaterialChanged)
    Q_PROPERTY(QString exportFolder READ exportFolder WRITE setExportFolder NOTIFY exportFolderChanged)

public:
    //! The outcomes of makeOwnMaterial().
    enum Outcome {
        CeMade = 0,
        CeFolderUnwritable = 1, //!< the export folder cannot be made or written
        CePasswordTooShort = 2, //!< the client package's password has fewer than c_minimumPasswordLength characters
        CeNotMade = 3, //!< the material could not be made
        CeNotInstalled = 4, //!< the certificate manager refused it
    };
    Q_ENUM(Outcome)

    static constexpr int c_minimumPasswordLength = 8;

    explicit BeStationCertificates(QObject *parent = nullptr);

    //! Registers the type in App 1.0, once.
    static void registerClass();

    //! Whether the certificate manager runs on custom material rather than the built-in.
    bool hasOwnMaterial() const;
    //! Where makeOwnMaterial() writes; "certificates-export" of the station's data folder unless set.
    QString exportFolder() const { return m_exportFolder; }
    void setExportFolder(const QString &folder);

    /*!
     * Makes and installs the station's own material and writes the client's
     * files into exportFolder(), the client package under \a clientPassword.
     * Nothing is installed or written unless everything could be made; the
     * outcome is returned and emitted.
     */
    Q_INVOKABLE int makeOwnMaterial(const QString &clientPassword);

signals:
    void ownMaterialChanged();
    void exportFolderChanged();
    void finished(int outcome);

private:
    int finish(int outcome);

    QPointer<DCertificateManager> m_certificateManager;
    QString m_exportFolder;
};
