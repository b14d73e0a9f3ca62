// The main window as built: initial state, mode controls, busy state, Help.
#include "support/GuiTest.h"

using MainWindow = FrameTest;

TEST_F(MainWindow, StartsInHashOnlyWithNoAlgorithm)
{
    EXPECT_EQ(frame->GetTitle(), "Tallyhash Hashing Utility");
    EXPECT_TRUE(frame->m_toolBar->GetToolState(ID_TOOL_HASH_ONLY));
    EXPECT_EQ(frame->m_algorithm, "Select Hashing Algorithm");
    EXPECT_EQ(frame->m_wipePasses, 3);
}
