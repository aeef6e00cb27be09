/*
 * Counts each call, then lets the pending events be processed.
 */
#include "run/testing/FakeRunSetup.h"

#include <QCoreApplication>

void FakeRunSetup::DoEvents()
{
    ++doEventsCalls;
    QCoreApplication::processEvents();
}
