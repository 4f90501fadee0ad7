/*
 * Registers, once per process, the form resources and every control and window class that the demo
 * forms name.
 */
#include "DemoSupport.h"

#include "Chkdmfrm.h"
#include "DBCtrls.h"
#include "DBTables.h"
#include "DatDBEdt.h"
#include "DatEdit.h"
#include "Datdmfrm.h"
#include "GridForm.h"
#include "GridInfo.h"
#include "Imgdmfrm.h"
#include "Incdmfrm.h"
#include "Pictora.h"
#include "StdCtrls.h"
#include "Tickora.h"

#include <QtGlobal>

void RegisterDemoClasses() {
    // A second call returns at once, so the classes are registered only once.
    static bool done = false;
    if (done) return;
    done = true;
    Q_INIT_RESOURCE(forms); // the form resources live in this static library
    RegisterStdCtrlsClasses();
    RegisterDBClasses();
    RegisterDBCtrlsClasses();
    RegisterCheckBoxClasses();
    RegisterDateEditClasses();
    RegisterDBDateEditClasses();
    RegisterImageClasses();
    RegisterDemoComboClasses();
    // The demonstration windows themselves are registered last, after every control class their
    // forms use.
    RegisterClasses<TForm_GridMain, TForm_IncMain, TForm_DatMain, TForm_TickoraMain,
                    TForm_PictoraMain, TForm_CellarisInfo>();
}
