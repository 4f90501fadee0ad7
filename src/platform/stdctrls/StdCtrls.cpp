/*
 * Registers the standard control classes so they can be created by class name; a static flag makes
 * repeat calls return at once.
 */
#include "StdCtrls.h"

void RegisterStdCtrlsClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterControlClasses();
    RegisterEditClasses();
    RegisterButtonClasses();
    RegisterListBoxClasses();
    RegisterClasses<TLabel, TPanel, TBevel, TImage, TSpeedButton, TCheckBox, TGroupBox, TScrollBar,
                    TComboBox, TMemo, TScrollBox, TTabbedNotebook, TTabPage, TTimer, TFontDialog>();
}
