#include "platform/GlobalInput.h"

#include <gtest/gtest.h>

TEST(GlobalInput, WithoutAnXConnectionNothingIsGrabbedAndNothingClaimsToBe)
{
    // The platform tests run without a GUI application, as a Wayland-native or offscreen session
    // would look to this layer.
    std::unique_ptr<GlobalInput> input = GlobalInput::createSystemInput();
    EXPECT_FALSE(GlobalInput::isTrusted());
    EXPECT_FALSE(input->hasAccess());
    EXPECT_FALSE(input->installToggleShortcut());
    EXPECT_FALSE(input->installPointerGestures());
    EXPECT_FALSE(input->hasToggleShortcut());
    EXPECT_FALSE(input->hasPointerGestures());
}
