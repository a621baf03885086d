/*
 * Builds the installer's engine, lowering A..Z in event entry names.
 */
#include "zipengine/SetupZipEngine.h"

TSetupZipEngine::TSetupZipEngine(QObject* owner)
    : TCustomZipEngine(owner, NameCase::LowerAsciiLetters)
{
}
