#pragma once

#include <QObject>
#include <QtPlugin>

//! A Qt plug-in of another interface: the loader must refuse it.
class ForeignInterface
{
public:
    virtual ~ForeignInterface() = default;
    virtual int answer() const = 0;
};

#define ForeignInterface_iid "org.example.station.test.Foreign/1.0"
Q_DECLARE_INTERFACE(ForeignInterface, ForeignInterface_iid)

class ForeignPlugin : public QObject, public ForeignInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ForeignInterface_iid)
    Q_INTERFACES(ForeignInterface)

public:
    int answer() const override { return 42; }
};
