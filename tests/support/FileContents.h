// Whole files in and out, for tests that make their fixtures on disk.
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Writes bytes as the whole file, making its folders; a failure fails the test.
void writeFile(const QString& path, const QByteArray& bytes);

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace testsupport
