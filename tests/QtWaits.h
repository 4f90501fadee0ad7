#pragma once
// Qt's waiting checks report to QTest's own log, which GoogleTest never
// reads: a QTRY_VERIFY that timed out only left the test early, and the test
// passed. Here they wait the same way and fail the GoogleTest test.

#include <QTest>
#include <gtest/gtest.h>

#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_COMPARE
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                    \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return bool(expr); }, timeout)) << "waited for " #expr
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_COMPARE(actual, expected)                                                             \
    do {                                                                                           \
        (void)QTest::qWaitFor([&]() { return (actual) == (expected); }, 5000);                     \
        ASSERT_EQ(actual, expected);                                                               \
    } while (false)
