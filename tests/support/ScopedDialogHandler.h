#pragma once

#include "platform/Dialogs.h"

namespace testsupport {

// Installs a dialog handler for its lifetime, then puts back the one that was there before.
class ScopedDialogHandler
{
public:
    explicit ScopedDialogHandler(platform::DialogHandler& handler)
        : m_previous(platform::Dialogs::handler())
    {
        platform::Dialogs::setHandler(&handler);
    }
    ~ScopedDialogHandler() { platform::Dialogs::setHandler(m_previous); }
    ScopedDialogHandler(const ScopedDialogHandler&) = delete;
    ScopedDialogHandler& operator=(const ScopedDialogHandler&) = delete;

private:
    platform::DialogHandler* m_previous;
};

} // namespace testsupport
