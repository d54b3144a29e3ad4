#pragma once

// The launch controller's state, behind its public face; its work is split
// by concern: the handshake and run controls (launch_controller.cpp) and
// the launch scripts (launch_controller_scripts.cpp).

#include <station/common/function_mode_stack.h>
#include <station/production/launch_controller.h>
#include <station/production/launch_handshake.h>

#include <QPointer>
#include <QUrl>

#include <functional>

class AccessControlManager;
class DBarcodeReader;
class DBeConfiguration;
class DInternalSerialNumberManager;
class RunVerdict;

class LaunchControllerPrivate
{
public:
    explicit LaunchControllerPrivate(StationApplication::FunctionModeStack &modes)
        : handshake(modes)
    {
    }

    //! The sequencer, made first when it is missing.
    Sequencer *sequencer() { return sequencerSource ? sequencerSource(true) : nullptr; }

    StationApplication::LaunchHandshake handshake;
    LaunchController::SequencerSource sequencerSource;
    QPointer<DBeConfiguration> configuration;
    QPointer<DInternalSerialNumberManager> serialNumbers;
    QPointer<AccessControlManager> accessControl;
    QString selectedSequenceName;
    RunVerdict *verdict = nullptr;

    // Scanned commands: the barcode reader (a child of the controller),
    // the maintenance capture flags and the station's sound player.
    QPointer<DBarcodeReader> barcodeReader;
    bool catchBarcodeForMaintenance = false;
    bool catchNfcForMaintenance = false;
    std::function<bool()> soundAvailable;
    std::function<void(const QUrl &)> playSound;
};
