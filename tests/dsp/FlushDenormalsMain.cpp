#include "FlushDenormals.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    flushDenormals();
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
