#pragma once
// The installer's engine component (instance SetupZip): only Extract and List, so only the
// decompression library is ever loaded. Entry names handed to the stats and skipping events
// have their letters A..Z lowered (other characters stay as they are). Results are reported
// by the installer's own texts, keyed by the same codes.

#include "zipengine/CustomZipEngine.h"

class TSetupZipEngine : public TCustomZipEngine
{
    Q_OBJECT

public:
    explicit TSetupZipEngine(QObject* owner = nullptr);

    using TCustomZipEngine::Extract;
    using TCustomZipEngine::List;
};
