#pragma once

#include "printer.h"

#include <QJsonObject>
#include <QObject>

class System;

// The printer side of System: the detected and installed lists, the
// detection and default-printer commands, printing and the test page.
class SystemPrinters : public QObject
{
    Q_OBJECT

public:
    explicit SystemPrinters(System *q);
    ~SystemPrinters() override;

    System *const q;
    OLM_Printer netPrinters;
    OLM_Printer printers;
    bool detectionRunning = false;
    QString defaultPrinter;
    // Until the lists are built: the section as read.
    QJsonObject section;
};
