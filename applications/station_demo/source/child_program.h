#pragma once

#include <QProcess>

namespace StationDemo {

/*!
 * A program the demo runs beside itself (the controller simulator, the
 * station): in a process group of its own, so that a Ctrl+C on the
 * terminal reaches the demo alone, which ends its programs in their order;
 * and sent SIGTERM by the system should the demo itself die, so that no
 * simulator outlives its demo.
 */
class ChildProgram : public QProcess
{
    Q_OBJECT

public:
    explicit ChildProgram(QObject *parent = nullptr);

protected:
    void setupChildProcess() override;

private:
    //! The demo's process, the child's parent.
    const qint64 m_demo;
};

} // namespace StationDemo
