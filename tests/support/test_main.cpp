#include <gtest/gtest.h>

namespace tq::test {
void InitTestEnvironment();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tq::test::InitTestEnvironment();
    return RUN_ALL_TESTS();
}
