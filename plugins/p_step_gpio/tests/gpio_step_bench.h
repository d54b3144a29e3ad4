#pragma once

#include <gpio_bench.h>
#include <instruction_sender.h>
#include <step_runner.h>

#include <functional>

#include <QList>
#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

namespace GpioStepTest {

//! One instruction the tool was sent: its name, parameters and reply time-out.
struct ToolInstruction
{
    QString name;
    QVariantMap parameters;
    int replyTimeout = 0;
};

/*!
 * A step under test above the real GPIO tool on the board's real GPIO
 * driver, over a fake GPIO tree: the plug-in manager loads the step's,
 * the tool's and the driver's built files, the driver element gets two
 * inputs and two outputs, and the tool names them "sensor" and "door"
 * (inputs) and "lamp" and "horn" (outputs). The test sets the inputs'
 * levels and reads the outputs' levels in the pins' value files, and sees
 * every instruction that reaches the tool on the bus (instructions()).
 *
 * Make one per test program, in initTestCase(); steps made with addStep()
 * are initialised by the test's StepRunner, with the lower {"tool": toolId()}.
 */
class GpioStepBench : public QObject
{
    Q_OBJECT

public:
    static constexpr int c_lampPin = 17;
    static constexpr int c_hornPin = 18;
    static constexpr int c_sensorPin = 19;
    static constexpr int c_doorPin = 20;

    GpioStepBench();
    ~GpioStepBench() override;

    //! Loads \a stepTargets with the tool and the driver and brings the tool up; false when one step failed.
    bool start(const QStringList &stepTargets);
    QUuid toolId() const { return m_tool; }
    //! A step instance of \a pluginId with its commands declared, not initialised; null on failure.
    QUuid addStep(const QUuid &pluginId);
    //! Removes the step \a stepId and waits for it to go.
    bool removeStep(const QUuid &stepId);

    /*!
     * Makes a step of \a pluginId and its runner, initialises it with
     * \a stepMap over the lower {"tool": toolId()}, runs \a beforeStart
     * (to set the runner's answers) and sends "startStep" with
     * \a parameters; false when any of that failed. One step at a time:
     * endStep() takes it down.
     */
    bool startStep(const QUuid &pluginId, const QVariantMap &stepMap,
        const std::function<void(StationTest::StepRunner &)> &beforeStart = {},
        const QVariantMap &parameters = { { QStringLiteral("stepExecOrder"), 1 } });
    //! The runner of the step of startStep(); null before it and after endStep().
    StationTest::StepRunner *runner() { return m_runner.data(); }
    QUuid stepId() const { return m_step; }
    /*!
     * Stops the step when its order is still open, removes it and waits
     * until the tool runs no order any more; true when all of that went.
     */
    bool endStep();
    //! Both inputs low, and no instruction recorded.
    bool resetInputs();

    //! Writes \a high into the value file of the input pin \a pin.
    bool setLevel(int pin, bool high);
    //! The level in the value file of \a pin ("0" or "1").
    QByteArray level(int pin) const;
    //! Makes every write to the value file of \a pin fail, as the system refuses an input's level.
    bool refuseWrites(int pin);
    //! A plain value file holding "0" for \a pin again.
    bool restorePin(int pin);

    //! The instructions the tool was sent, in bus order, stops included.
    QList<ToolInstruction> instructions() const { return m_instructions; }
    QList<ToolInstruction> instructions(const QString &name) const;
    void clearInstructions() { m_instructions.clear(); }
    //! Waits until the tool was sent \a count instructions named \a name.
    bool waitForInstructions(const QString &name, int count = 1) const;
    //! Waits until the tool runs no order any more.
    bool waitForNoOpenOrder() const;
    //! The number of orders the tool runs now.
    int openOrders() const;

private:
    GpioTest::GpioTree m_tree;
    mutable GpioTest::GpioBench m_bench;
    StationTest::InstructionSender m_sender;
    QUuid m_tool;
    QList<QUuid> m_steps;
    QUuid m_step;
    QScopedPointer<StationTest::StepRunner> m_runner;
    QList<ToolInstruction> m_instructions;
};

} // namespace GpioStepTest
