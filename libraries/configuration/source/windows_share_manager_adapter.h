#pragma once

#include <configuration/i_share_manager.h>

class WindowsShareManager;

//! The station's share manager: a WindowsShareManager, which mounts the share for real.
class WindowsShareManagerAdapter : public IShareManager
{
    Q_OBJECT

public:
    WindowsShareManagerAdapter(const Settings &settings, QObject *parent);
    //! The manager's own destructor unmounts the share.
    ~WindowsShareManagerAdapter() override;

    bool isMounted() const override { return m_mounted; }

public slots:
    void start() override;
    void umountShare() override;
    void retryConnection() override;

private:
    WindowsShareManager *m_manager = nullptr;
    bool m_mounted = false;
};
