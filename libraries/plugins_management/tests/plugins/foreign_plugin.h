#pragma once

#include <QObject>
#include <QtPlugin>

//! A Qt plug-in of another interface: the loader must refuse it.

namespace ForeignTestPlugin {

class ForeignInterface
{
public:
    virtual ~ForeignInterface() = default;
    virtual int answer() const = 0;
};

} // namespace ForeignTestPlugin

#define ForeignInterface_iid "org.example.station.test.Foreign/1.0"
Q_DECLARE_INTERFACE(ForeignTestPlugin::ForeignInterface, ForeignInterface_iid)

namespace ForeignTestPlugin {

class ForeignPlugin : public QObject, public ForeignInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ForeignInterface_iid)
    Q_INTERFACES(ForeignTestPlugin::ForeignInterface)

public:
    int answer() const override { return 42; }
};

} // namespace ForeignTestPlugin
