/*
 * Registers the test component classes, the TOption set and TShade once per process. TShade gets a
 * converter pair that maps its three constants to and from their names.
 */
#include "TestComponents.h"

void RegisterStreamTestClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses<TWidgetX, TFormX>();
    RegisterSetType<TOption>();
    RegisterIntIdentType<TShade>(
        [](int v) -> String {
            switch (v) {
            case int(shWindow):
                return "shWindow";
            case shRed:
                return "shRed";
            case shBlue:
                return "shBlue";
            default:
                return {};
            }
        },
        [](const String& s, int& v) {
            // Names match case-insensitively. An unknown name returns false and leaves v
            // unchanged.
            if (SameText(s, "shWindow"))
                v = int(shWindow);
            else if (SameText(s, "shRed"))
                v = shRed;
            else if (SameText(s, "shBlue"))
                v = shBlue;
            else
                return false;
            return true;
        });
}
