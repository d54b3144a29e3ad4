#pragma once

#include <plugins_management/commands/d_abstract_command.h>

class DAbstractPlugin;

namespace CameraTool {

/*!
 * "startListening" (stop "stopListening") of a camera tool: the sensor's
 * judgements as the recurrent result "eventData", while the tool is
 * released.
 *
 * A run asks the tool's own "getProgram" (role "myself") once, then has the
 * driver poll the sensor with the subclass's frame every 500 ms
 * ("listenEventsData" to the role "device"). Each answer is dropped unread
 * while the tool is locked ("locking" true or absent), and so is the
 * driver's reply that carries no sensor text (the start of its polling);
 * otherwise the
 * subclass reads it (readAnswer()) and, when it makes a judgement, the event
 * goes out with "presetNo" (the program read at the start of the run) and
 * the tool's identity ("serialNumber", "validityDate", "toolName"). Nothing
 * is de-duplicated here: a new result is a new "eventCountNo", which is the
 * step's to tell.
 *
 * Stopping the run stops the driver's polling. The command belongs to the
 * plug-in class \a toolClass; on any other parent it logs
 * "ERROR: <class> pointer is invalid" and sends nothing.
 */
class DCameraEventListen : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The polling interval the driver gets.
    static constexpr int c_pollIntervalMs = 500;

    ~DCameraEventListen() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;

protected:
    /*!
     * A listening of \a toolClass that polls with \a frame, its result
     * "eventData" described by \a eventDescription.
     */
    DCameraEventListen(const QMetaObject &toolClass, const QString &frame, const QString &eventDescription,
        const QVariantMap &parameters, QObject *parent);

    /*!
     * Reads the sensor's answer \a text into \a event (which holds the
     * driver's "results" map already): "status" (1 OK, 2 NOK),
     * "eventCountNo", "abstract" and whatever else the sensor's answer
     * gives. False drops the answer: no event.
     */
    virtual bool readAnswer(const QString &text, QVariantMap &event) const = 0;

private:
    bool receiveProgram(quint64 instructionId, const QVariantMap &reply);
    bool receiveAnswer(quint64 instructionId, const QVariantMap &reply);

    const QMetaObject &m_toolClass;
    const QString m_frame;
    DAbstractPlugin *m_tool = nullptr;
    int m_program = -1;
    quint64 m_listenId = 0;
    bool m_ended = false;
};

} // namespace CameraTool
