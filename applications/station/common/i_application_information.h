#pragma once

#include <QObject>
#include <QString>

/*!
 * What the application object tells about the station to the objects it
 * builds before the rest of it exists: the station's serial number and the
 * program version.
 *
 * The application object implements it and declares it with
 * Q_INTERFACES(IApplicationInformation); the objects that read it keep a
 * guarded pointer to the application and reach the interface through
 * qobject_cast, so that they read nothing once the application is gone.
 */
class IApplicationInformation
{
public:
    virtual ~IApplicationInformation() = default;

    //! The station's serial number, as provisioned in its configuration.
    virtual QString getHalvoSerialNumber() const = 0;
    //! The program's version text.
    virtual QString version() const = 0;
};

#define IApplicationInformation_iid "station.IApplicationInformation/1.0"
Q_DECLARE_INTERFACE(IApplicationInformation, IApplicationInformation_iid)
