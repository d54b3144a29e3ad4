#pragma once

#include <station/common/d_internal_serial_number_manager.h>
#include <station/common/function_mode_stack.h>

#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/controller/sequence_launch_validation.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>

#include <QFile>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QTest>

/*!
 * What the launch tests stand on, as the station has it: the real
 * sequencer over real sequence files and the real plug-in manager with the
 * sequence test plug-ins (the tool "T1", the one-step sequence "J1" 1
 * "door"), the station's own serial-number history and its function-mode
 * stack.
 *
 * setUp() once per test program; begin() and end() around each case give
 * it a new sequencer, an empty history and the home page's mode. A failure
 * fails the current test function; the caller stops when
 * QTest::currentTestFailed().
 */
struct LaunchFixture
{
    QScopedPointer<StationTest::SequencerBench> bench;
    QSharedPointer<Sequencer> sequencer;
    QScopedPointer<DInternalSerialNumberManager> serialNumbers;
    StationApplication::FunctionModeStack modes;
    //! The serial-number history file; begin() removes it.
    QString historyPath;

    void setUp()
    {
        using StationTest::SequencePluginRecords;
        using StationTest::SequencerBench;
        qRegisterMetaType<SequenceLaunchValidation>();
        bench.reset(new SequencerBench);
        QVERIFY(bench->isValid());
        QVERIFY(bench->loadPlugins({ SequencePluginRecords::stepPluginFile(), SequencePluginRecords::toolPluginFile() }));
        QVERIFY(!bench->addTool(QStringLiteral("T1"), SequencePluginRecords::toolPluginId()).isNull());
        QVERIFY(!bench->writeSequence(QStringLiteral("J1"), 1, QStringLiteral("door"),
                              SequencerBench::linearSequence(QStringLiteral("J1"), QStringLiteral("door"), { QVariantMap() }))
                     .isEmpty());
        historyPath = bench->configurationPath() + QStringLiteral("/sequence_history.json");
    }

    void begin()
    {
        sequencer = bench->createSequencer();
        QVERIFY(sequencer);
        QVERIFY(bench->listSequences(*sequencer));
        QFile::remove(historyPath);
        serialNumbers.reset(new DInternalSerialNumberManager(historyPath));
        serialNumbers->init(bench->configuration());
        modes = StationApplication::FunctionModeStack();
        modes.push(DAppData::CeAfmWelcome);
    }

    void end()
    {
        if (sequencer)
            bench->destroySequencer(sequencer);
        bench->clearResultsFolders();
    }
};
