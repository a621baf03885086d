#pragma once
// The window's busy state for the length of a scope: entered on creation, left on destruction,
// so a command that ends early (an error box, an exception from an event handler) never leaves
// the window locked.

#include "explorer/ExplorerServices.h"

namespace operations {

class BusyScope
{
public:
    explicit BusyScope(ExplorerServices& services) : m_services(services)
    {
        m_services.SetBusy(false);
    }
    ~BusyScope() { m_services.SetBusy(true); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ExplorerServices& m_services;
};

} // namespace operations
