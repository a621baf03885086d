#pragma once
// The explorer's engine component (instance MainZip): every operation of the libraries.
// Properties, events and the calling rules are those of TCustomZipEngine.

#include "zipengine/CustomZipEngine.h"

class TZipEngine : public TCustomZipEngine
{
    Q_OBJECT

public:
    explicit TZipEngine(QObject* owner = nullptr);

    using TCustomZipEngine::Add;
    using TCustomZipEngine::Delete;
    using TCustomZipEngine::Extract;
    using TCustomZipEngine::Fix;
    using TCustomZipEngine::GetZipComment;
    using TCustomZipEngine::List;
    using TCustomZipEngine::SetZipComment;
    using TCustomZipEngine::Test;
    using TCustomZipEngine::UpdateZipDate;
};
