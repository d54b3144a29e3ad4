#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include "scripted_answer_owner.h"

#include <QHash>

namespace ArtTestElement {

/*!
 * The ART controller element that tests put below the ART device: the
 * component that drives the tracking system is not part of the station,
 * so this plug-in (type Driv, so that the station counts it as the link of
 * its chain) plays it with the instructions the ART tool relies on:
 * "addTool", "checkStatus" (stopped by "stopCheckStatus"), "listenEvents"
 * (stopped by "stopListenEvents"), "addPoint", "deletePoint",
 * "resetPoints", "loadPoints", "setTarget" and "setValues"; beside them
 * only the link's "connect" (stopped by "disconnect"), which brings it up,
 * and the generic "init".
 *
 * Like the scripted test driver (and with the same invokable methods, so
 * that `StationTest::ScriptedDriver` holds it), each instruction and each
 * stop is told by sigRecorded() with its name, parameters and reply
 * time-out, and answered from the test's table: "replies" (with
 * "delayMs"), "keepAlive", "error", or nothing at all. Recurrent orders
 * stay open for push().
 */
class PTestArtElement : public DAbstractPlugin, public ScriptedAnswerOwner
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PTestArtElement")
    Q_INTERFACES(IPlugin)

public:
    explicit PTestArtElement(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PTestArtElement() override;

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;

    //! The answer to \a command; \a selector is not used by this element.
    Q_INVOKABLE void setAnswer(const QString &command, const QVariant &selector, const QVariantMap &answer);
    Q_INVOKABLE void clearAnswers();
    Q_INVOKABLE int push(const QString &command, const QVariantMap &reply);
    Q_INVOKABLE int repeat(const QString &command);
    Q_INVOKABLE int abort(const QString &command);
    Q_INVOKABLE int openOrders(const QString &command) const;

    QVariantMap answerTo(const QString &command, const QVariantMap &parameters) override;
    void record(const QString &command, const QVariantMap &parameters, int replyTimeout) override;
    void orderStopped(const QString &command) override;
    //! Tells the station that the element's link is up or down, as a real driver's worker does.
    Q_INVOKABLE void setLinkUp(bool up);
    //! A status the element reports twice goes out twice: the tool is the one that drops repeats.
    bool repeatsEqualReplies() const override { return true; }

signals:
    void sigRecorded(QString command, QVariantMap parameters, int replyTimeout);

protected:
    void initPluginCommands() override;

private:
    QHash<QString, QVariantMap> m_answers;
};

} // namespace ArtTestElement
