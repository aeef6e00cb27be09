// The temporary tree the run's and the command line's report tests build
// on: three markers make a file of 57 bytes, the size their expected
// report lines show.
#pragma once

#include "platform/testing/TestTree.h"

class RunTestTree : public TestTree {
public:
    RunTestTree() : TestTree("QUILLON-RUN-MARKER ") {}
};
