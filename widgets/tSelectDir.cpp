/*
 * Builds a TPickDir on the stack for each Execute and primes it with Caption and Directory. It
 * runs the picker through the injected runner or platform::Dialogs::exec, and stores the text only
 * on acceptance.
 */
#include "widgets/tSelectDir.h"

#include "platform/Dialogs.h"
#include "widgets/TPickDir.h"

tSelectDir::tSelectDir(QWidget* parent, DialogRunner runner)
    : m_parent(parent), m_runner(std::move(runner))
{
}

bool tSelectDir::Execute()
{
    TPickDir picker(m_parent);
    picker.setPrompt(Caption);
    picker.selectFolder(Directory);
    const int result = m_runner ? m_runner(picker) : platform::Dialogs::exec(picker);
    if (result != QDialog::Accepted) return false;
    m_selectedDir = picker.pickedText();
    return true;
}
