#pragma once
// Answers a real modal window from inside its exec(): polls for the active modal widget and
// hands it to `action` (click a button, type into a field). For the few tests that must show
// real Qt dialogs; the rest go through RecordingDialogHandler.
//
//   whenModal([](QWidget* w) { QTest::mouseClick(...); });
//   Dialogs::message(...);   // blocks until `action` closes the box
//
// When no modal window appears within `timeoutMs`, the test fails and the watch stops, so it
// cannot fire on a later test's window.

#include <functional>

class QWidget;

namespace testsupport {

void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

} // namespace testsupport
