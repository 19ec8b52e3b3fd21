// A test fixture that sets the interpreter up once for the whole test program.
#pragma once

#include "core/interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrel::testing {

class InterpreterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            initInterpreter({});
            std::atexit(shutdownInterpreter);
            ready = true;
        }
    }
};

} // namespace kestrel::testing
