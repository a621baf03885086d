/*
 * Builds the explorer's engine, passing entry names to events unchanged.
 */
#include "zipengine/ZipEngine.h"

TZipEngine::TZipEngine(QObject* owner) : TCustomZipEngine(owner, NameCase::AsGiven) {}
