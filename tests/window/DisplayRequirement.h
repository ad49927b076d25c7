#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/window/SdlWindow.h"

// Window tests need a display. Without one they are skipped, unless VELMOR_REQUIRE_DISPLAY is set
// (CI sets it, under Xvfb), where a missing display is a failure.
#define VELMOR_REQUIRE_DISPLAY()                                       \
    do {                                                               \
        std::string reason;                                            \
        if (!::Velmor::Engine::SdlWindow::DisplayAvailable(&reason)) { \
            if (std::getenv("VELMOR_REQUIRE_DISPLAY") != nullptr) {    \
                FAIL() << "no display: " << reason;                    \
            }                                                          \
            GTEST_SKIP() << "no display: " << reason;                  \
        }                                                              \
    } while (false)
