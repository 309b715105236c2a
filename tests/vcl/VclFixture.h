#pragma once
// The application and the screen object on the common stage: what every component test stands
// on. The stage answers message boxes with Enter and keeps their captions and texts.
#include <gtest/gtest.h>

#include "platform/host/Events.h"
#include "platform/user/User.h"
#include "platform/vcl/forms/Forms.h"
#include "tests/support/Stage.h"

namespace vcl::test {

// Destroyed in reverse order: the screen and the application before the stage.
class VclTest : public ::testing::Test {
protected:
    VclTest() { stage.AnswerMessageBoxes(); }

    support::Stage stage{support::TestScreen(160, 120)};
    TApplication app;
    TScreen screen;
};

}  // namespace vcl::test
