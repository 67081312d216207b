/*
 * Checks that words and colours pack as on Windows: low word first, red in the lowest byte.
 */
#include <gtest/gtest.h>

#include "platform/windows.h"

TEST(WinTypes, WordAndLongPackingMatchWindows) {
    EXPECT_EQ(MAKELONG(0x1234, 0xABCD), static_cast<LONG>(0xABCD1234u));
    EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
    EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCE(20001)));
}
