#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

/*!
 * What the production and set-up panels' back-ends ask of the application
 * object: commands to the workspace's tools, the tools named by a step,
 * and the preparation of a rework run.
 *
 * The application object implements it and declares it with
 * Q_INTERFACES(IPanelApplication). A back-end takes the application as a
 * QObject (its QML property is the "application" context object), keeps a
 * guarded pointer to it and reaches the interface through qobject_cast;
 * the replies to the tool commands come as the object's signal
 * commandReplyReceived(QString command, QVariantMap data).
 */
class IPanelApplication
{
public:
    virtual ~IPanelApplication() = default;

    //! Sends the named command to the tool \a destinationUuid through the workspace; nothing without one.
    virtual void sendCommandTo(const QString &command, const QUuid &destinationUuid,
                               const QVariantMap &parameters) = 0;
    //! The object id of the configured element named \a objectName; null when none.
    virtual QUuid getToolObjectIdFromName(const QString &objectName) const = 0;
    //! Whether the tool named \a toolName is a camera positioning tool.
    virtual bool isCameraPositioningTool(const QString &toolName) const = 0;
    /*!
     * Loads the sequence \a sequenceName for rework over the results file
     * \a reportFilename and assigns its tools; true when the tools were
     * assigned. The sequencer reports the load itself (sigReworkSequenceLoaded).
     */
    virtual bool prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                                       const QString &rawInput) = 0;
};

#define IPanelApplication_iid "station.IPanelApplication/1.0"
Q_DECLARE_INTERFACE(IPanelApplication, IPanelApplication_iid)
