#pragma once

#include "system.h"

#include <QObject>

// The machine side of System: network interfaces and their pending
// settings, the host name, the clock and time synchronisation, the power
// board and the closing actions.
class SystemPlatform : public QObject
{
    Q_OBJECT

public:
    explicit SystemPlatform(System *q);
    ~SystemPlatform() override;

    //! The first and last steps of System::initialize().
    void registerNetworkTypes();
    void takeConfiguration();

    System *const q;
    int closingMode = -1;
};
