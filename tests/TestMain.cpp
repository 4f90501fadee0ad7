// Test entry point: a real QApplication (widget tests need an X server) and
// the fixed English date settings, so results do not depend on the machine.
#include "Accessibility.h"
#include "DateTime.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // As the program does: the controls describe themselves to assistive
    // technology ahead of Qt's own descriptions.
    InstallAccessibility();
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::English());
    return RUN_ALL_TESTS();
}
